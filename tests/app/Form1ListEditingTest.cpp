// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form1Fixture.h"
#include "MoveGesture.h"
#include "QStringPrinting.h"
#include "support/CaseNames.h"

#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace tessaline::test {
namespace {

using test::PrintTo;

// The real window with entries in its list, driven with the mouse and the keyboard.
class Form1ListTest : public Form1Test {
protected:
    // Appends the entries after the window is shown. List positions in this fixture count from 1.
    void startWith(const QStringList& entries) {
        start();
        for (const QString& entry : entries)
            list()->append(entry);
    }
    QStringList texts() const { return list()->texts(); }
    QWidget* viewport() const { return list()->viewport(); }
    // Turns the 1-based position into the 0-based topLevelItem index. The rectangle is in viewport
    // coordinates, which is where the mouse events below are sent.
    QRect rowRect(int position) const { return list()->visualItemRect(list()->topLevelItem(position - 1)); }
    QPoint rowCentre(int position) const { return rowRect(position).center(); }
    // A row cut off at the top or bottom edge of the viewport counts as not shown.
    bool rowFullyShown(int position) const { return viewport()->rect().contains(rowRect(position)); }

    // Press and release go to the viewport at the row's centre, as a real pointer would deliver
    // them, not to the list widget itself.
    void press(int position, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(viewport(), button, {}, rowCentre(position));
    }
    void release(int position, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(viewport(), button, {}, rowCentre(position));
    }
    // As a user double-clicks: press, release, double-click, release.
    void doubleClick(int position, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(viewport(), button, {}, rowCentre(position));
        QTest::mouseDClick(viewport(), button, {}, rowCentre(position));
        // The final release completes the sequence, so the list sees the button come up after the
        // double-click.
        QTest::mouseRelease(viewport(), button, {}, rowCentre(position));
    }
    // A movement of the pointer to `inViewport`, with `held` buttons.
    void moveTo(const QPoint& inViewport, Qt::MouseButtons held = Qt::LeftButton) {
        // Built by hand so that the move reports `held` as the buttons down. Passing Qt::NoButton
        // tests a pointer that passes by without dragging.
        QMouseEvent move(QEvent::MouseMove, inViewport, viewport()->mapToGlobal(inViewport), Qt::NoButton,
                         held, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &move);
    }
    void moveToRow(int position) { moveTo(rowCentre(position)); }
    // Moves the window so that the middle of the row at `position` is at `screenY` on the screen.
    void placeRowAt(int position, int screenY) {
        // The screen y of the row's centre now. The window moves by the difference; for example, a
        // row at 410 wanted at 300 moves the window up 110 pixels.
        const int now = viewport()->mapToGlobal(rowCentre(position)).y();
        form->move(form->x(), form->y() + screenY - now);
        // Waits, because a moved window may reach its new screen position only after later events.
        QTRY_COMPARE(viewport()->mapToGlobal(rowCentre(position)).y(), screenY);
    }

    // Sixty entries, scrolled so that the 30th is the first fully shown; `first` and `last` are
    // the fully shown rows.
    QStringList startScrolled(int& first, int& last) {
        QStringList entries;
        for (int i = 1; i <= 60; ++i)
            entries << QStringLiteral("/in/%1.csv").arg(i);
        startWith(entries);
        // Puts entry 30 (index 29) at the top of the viewport; the 60 entries are more than the
        // viewport holds, so the list can scroll both ways.
        list()->scrollToItem(list()->topLevelItem(29), QAbstractItemView::PositionAtTop);
        first = 0;
        last = 0;
        for (int position = 1; position <= list()->count(); ++position) {
            if (rowFullyShown(position)) {
                // `first` is set only on the first fully shown row, while `last` follows every one
                // after it.
                first = first ? first : position;
                last = position;
            }
        }
        return entries;
    }

    // Runs `action` while "Add All CSV File(s) In Folder" scans a small tree and shows the hourglass.
    void duringFolderScan(const std::function<void()>& action) {
        const QString tree = dir.path(QStringLiteral("tree"));
        dir.write(QStringLiteral("tree/sub/one.csv"), "a\r\n");
        // The fake folder dialog answers the next request with this tree, whose only CSV file lies
        // in a subfolder.
        fakes.folderDialog.answers.push_back(QDir::toNativeSeparators(tree));
        bool ran = false;
        // A zero timer fires only when the event loop runs. If it has run by the time the click
        // returns, the scan handled events while busy, and the action ran in that state.
        QTimer::singleShot(0, form.get(), [&] {
            ran = true;
            EXPECT_TRUE(form->isBusy());
            action();
        });
        click("PushButton9");
        // The click returns only after the scan has ended, so the action must have run and the
        // window must no longer be busy.
        EXPECT_TRUE(ran);
        EXPECT_FALSE(form->isBusy());
    }
};

// Three distinct entries; B is at position 2.
const QStringList kABC = {QStringLiteral("/in/A.csv"), QStringLiteral("/in/B.csv"),
                          QStringLiteral("/in/C.csv")};

// Removal

struct KeyCase {
    const char* name;
    Qt::Key key;
    // A 1-based position; 0 leaves nothing selected.
    int selected; // 0: none
    QStringList remaining;
};

class Form1KeyTest : public Form1ListTest, public testing::WithParamInterface<KeyCase> {};

// Delete removes the selected entry. Backspace, D, Insert, and Delete with no selection all leave
// the list as it was.
TEST_P(Form1KeyTest, OnlyDeleteRemovesTheSelectedEntry) {
    startWith(kABC);
    if (GetParam().selected > 0)
        list()->selectPosition(GetParam().selected);
    QTest::keyClick(list(), GetParam().key);
    EXPECT_EQ(texts(), GetParam().remaining);
    EXPECT_TRUE(fakes.messages.shown.empty());
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, Form1KeyTest,
                         testing::Values(KeyCase{"DeleteMiddle", Qt::Key_Delete, 2, {kABC[0], kABC[2]}},
                                         KeyCase{"DeleteLast", Qt::Key_Delete, 3, {kABC[0], kABC[1]}},
                                         KeyCase{"DeleteWithoutSelection", Qt::Key_Delete, 0, kABC},
                                         KeyCase{"Backspace", Qt::Key_Backspace, 2, kABC},
                                         KeyCase{"LetterD", Qt::Key_D, 2, kABC},
                                         KeyCase{"Insert", Qt::Key_Insert, 2, kABC}),
                         CaseName<KeyCase>);

TEST_F(Form1ListTest, DeleteOnAnEmptyListDoesNothing) {
    startWith({});
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

// With A B C A B C, double-clicking position 2 removes only that B, giving A C A B C. Position 5
// is then the second C, which goes next, giving A C A B.
TEST_F(Form1ListTest, DoubleClickRemovesTheEntryClickedAndOnlyThatOne) {
    startWith(kABC + kABC);
    doubleClick(2);
    EXPECT_EQ(texts(), (QStringList{kABC[0], kABC[2], kABC[0], kABC[1], kABC[2]}));
    doubleClick(5);
    EXPECT_EQ(texts(), (QStringList{kABC[0], kABC[2], kABC[0], kABC[1]}));
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

// The second click finds the list empty, and it must show no message.
TEST_F(Form1ListTest, ClearListEmptiesTheListAndOnAnEmptyListShowsNothing) {
    startWith(kABC);
    click("PushButton4");
    EXPECT_EQ(list()->count(), 0);
    click("PushButton4");
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(fakes.messages.shown.empty());
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

enum class Removal { DeleteKey, DoubleClick, ClearList };

struct RemovalCase {
    const char* name;
    Removal removal;
    // ClearList empties the list whatever is selected; the other two remove only B.
    QStringList afterwards; // of A, B, C with B selected, when the window is not busy
};

class Form1BusyTest : public Form1ListTest, public testing::WithParamInterface<RemovalCase> {
protected:
    // Each removal aims at B: the Delete key takes the selection, and the double-click hits
    // position 2.
    void remove() {
        switch (GetParam().removal) {
        case Removal::DeleteKey:
            QTest::keyClick(list(), Qt::Key_Delete);
            break;
        case Removal::DoubleClick:
            doubleClick(2);
            break;
        case Removal::ClearList:
            click("PushButton4");
            break;
        }
    }
};

// The removal is tried during a folder scan and must be ignored. The file that the scan added is
// then removed directly, B is selected again, and the same removal must work once the window is
// idle.
TEST_P(Form1BusyTest, RemovalWaitsWhileTheWindowIsBusy) {
    startWith(kABC);
    list()->selectPosition(2);
    QStringList duringScan;
    duringFolderScan([&] {
        remove();
        duringScan = texts();
    });
    EXPECT_EQ(duringScan, kABC);
    // ASSERT, so that removeAt(4) is never called on a shorter list.
    ASSERT_EQ(list()->count(), 4) << "the scan added its file";
    list()->removeAt(4);

    list()->selectPosition(2);
    remove();
    EXPECT_EQ(texts(), GetParam().afterwards);
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Removals, Form1BusyTest,
                         testing::Values(RemovalCase{"DeleteKey", Removal::DeleteKey, {kABC[0], kABC[2]}},
                                         RemovalCase{"DoubleClick", Removal::DoubleClick, {kABC[0], kABC[2]}},
                                         RemovalCase{"ClearList", Removal::ClearList, {}}),
                         CaseName<RemovalCase>);

// Moving

TEST_F(Form1ListTest, OneMovementOverTwoRowsExchangesJustThoseTwo) {
    // A single move straight from row 1 to row 3 exchanges A and C and leaves B where it is. The
    // selection follows A to position 3.
    startWith(kABC);
    press(1);
    moveToRow(3);
    release(3);
    EXPECT_EQ(texts(), (QStringList{kABC[2], kABC[1], kABC[0]}));
    EXPECT_EQ(list()->selectedPosition(), 3);
}

// Each move onto a new row exchanges the travelling entry with the one there, so A goes from B A C
// to B C A.
TEST_F(Form1ListTest, MovingRowByRowCarriesTheEntryAlong) {
    startWith(kABC);
    press(1);
    moveToRow(2);
    EXPECT_EQ(texts(), (QStringList{kABC[1], kABC[0], kABC[2]}));
    moveToRow(3);
    EXPECT_EQ(texts(), (QStringList{kABC[1], kABC[2], kABC[0]}));
    moveToRow(3);
    EXPECT_EQ(texts(), (QStringList{kABC[1], kABC[2], kABC[0]})) << "staying on the row changes nothing";
    release(3);
    EXPECT_EQ(list()->selectedPosition(), 3);

    // Back up again, then moves without the button move nothing.
    press(3);
    // A second drag from row 3 straight to row 1 exchanges A with B, giving A C B.
    moveToRow(1);
    release(1);
    EXPECT_EQ(texts(), (QStringList{kABC[0], kABC[2], kABC[1]}));
    // No button held: the move carries nothing.
    moveTo(rowCentre(3), Qt::NoButton);
    EXPECT_EQ(texts(), (QStringList{kABC[0], kABC[2], kABC[1]}));
}

// Equal texts are not exchanged, but the travelling entry is still at position 1. When it reaches
// C, those two exchange, giving C, same, same.
TEST_F(Form1ListTest, EntriesWithEqualTextsAreNeverExchanged) {
    const QString same = QStringLiteral("/in/same.csv");
    startWith({same, same, kABC[2]});
    press(1);
    moveToRow(2);
    EXPECT_EQ(texts(), (QStringList{same, same, kABC[2]}));
    // It travels on from where it is once the pointer reaches a different text.
    moveToRow(3);
    release(3);
    EXPECT_EQ(texts(), (QStringList{kABC[2], same, same}));
}

TEST_F(Form1ListTest, NothingMovesUntilAnEntryHasBeenClicked) {
    startWith(kABC);
    // Pressed below the last entry: no entry clicked, so none travels.
    const QPoint belowEntries(rowCentre(3).x(), rowRect(3).bottom() + 3 * rowRect(3).height());
    ASSERT_TRUE(viewport()->rect().contains(belowEntries));
    QTest::mousePress(viewport(), Qt::LeftButton, {}, belowEntries);
    moveToRow(1);
    moveToRow(3);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, rowCentre(3));
    EXPECT_EQ(texts(), kABC);
}

// After A is removed mid-gesture, the move onto row 2 exchanges nothing and B C stay in order.
TEST_F(Form1ListTest, AnEntryRemovedWhileItTravelsStopsTheMove) {
    startWith(kABC);
    press(1);
    list()->removeAt(1);
    moveToRow(2);
    release(2);
    EXPECT_EQ(texts(), (QStringList{kABC[1], kABC[2]}));
}

class Form1OtherButtonTest : public Form1ListTest, public testing::WithParamInterface<Qt::MouseButton> {};

TEST_P(Form1OtherButtonTest, NeitherRemovesNorMovesEntries) {
    // With drag.ico present, a drag pointer would show if the other button started a move.
    dir.write(QStringLiteral("program/drag.ico"), CursorFileBytes(4, 4));
    startWith(kABC);
    const Qt::MouseButton button = GetParam();
    doubleClick(2, button);
    EXPECT_EQ(texts(), kABC);

    // Not even after a left click has picked an entry to travel.
    press(1);
    release(1);
    press(1, button);
    EXPECT_EQ(list()->pointer().shape(), Qt::ArrowCursor);
    moveTo(rowCentre(3), button);
    release(3, button);
    EXPECT_EQ(texts(), kABC);
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, Form1OtherButtonTest, testing::Values(Qt::RightButton, Qt::MiddleButton),
                         [](const testing::TestParamInfo<Qt::MouseButton>& param) {
                             return std::string(param.param == Qt::RightButton ? "Right" : "Middle");
                         });

struct PointerCase {
    const char* name;
    // An empty value writes no drag.ico.
    QByteArray dragIco; // empty: no file
    Qt::CursorShape whilePressed;
};

class Form1DragPointerTest : public Form1ListTest, public testing::WithParamInterface<PointerCase> {};

// While the left button is held on an entry, the pointer is the drag.ico bitmap if the file reads
// as a cursor, otherwise the arrow. The move works with either pointer, and the arrow returns on
// release.
TEST_P(Form1DragPointerTest, ClickingAnEntryShowsTheDragPointerUntilTheButtonIsUp) {
    if (!GetParam().dragIco.isEmpty())
        dir.write(QStringLiteral("program/drag.ico"), GetParam().dragIco);
    startWith(kABC);
    press(2);
    EXPECT_EQ(list()->pointer().shape(), GetParam().whilePressed);
    moveToRow(3);
    EXPECT_EQ(texts(), (QStringList{kABC[0], kABC[2], kABC[1]})) << "the gesture works with any pointer";
    release(3);
    EXPECT_EQ(list()->pointer().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Pointers, Form1DragPointerTest,
                         testing::Values(PointerCase{"DragIcoBesideTheProgram", CursorFileBytes(4, 4),
                                                     Qt::BitmapCursor},
                                         PointerCase{"NoDragIco", {}, Qt::ArrowCursor},
                                         PointerCase{"UnreadableDragIco", "not an image", Qt::ArrowCursor}),
                         CaseName<PointerCase>);

// A move over the list without a button turns the window's hand pointer back to the arrow. During
// a folder scan, the same move must not end the busy state.
TEST_F(Form1ListTest, MovingOverTheListEndsTheButtonsHandPointerUnlessBusy) {
    startWith(kABC);
    form->setCursor(Qt::PointingHandCursor);
    moveTo(rowCentre(1), Qt::NoButton);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);

    bool stayedBusy = false;
    duringFolderScan([&] {
        moveTo(rowCentre(1), Qt::NoButton);
        stayedBusy = form->isBusy();
    });
    EXPECT_TRUE(stayedBusy);
}

// Scrolling while an entry travels: only above the upper and below the lower screen line.

struct ScrollCase {
    const char* name;
    // false: the entry travels onto the last fully shown row.
    bool towardsTop; // the entry travels onto the first (else the last) fully shown row
    // Screen y at which the target row's centre is placed.
    int screenY;
    bool scrolls;
};

class Form1ScrollTest : public Form1ListTest, public testing::WithParamInterface<ScrollCase> {};

// Places the target row's centre at screenY and drags the entry in from its inner neighbour. Only
// if the list scrolled by one is the row beyond fully shown and the scroll bar moved.
TEST_P(Form1ScrollTest, TheListScrollsByOneEntryBeyondTheScrollLines) {
    int first = 0;
    int last = 0;
    const QStringList entries = startScrolled(first, last);
    // Entry 30 is first because startScrolled put index 29 at the top.
    ASSERT_EQ(first, 30);
    // At least three rows shown, so `from` and `to` are distinct rows that are both visible.
    ASSERT_GT(last, first + 1);

    // `to` is the edge row, `from` its neighbour inside, and `beyond` the row just outside the
    // fully shown ones.
    const int from = GetParam().towardsTop ? first + 1 : last - 1;
    const int to = GetParam().towardsTop ? first : last;
    const int beyond = GetParam().towardsTop ? to - 1 : to + 1;
    const int scrolledBefore = list()->verticalScrollBar()->value();
    placeRowAt(to, GetParam().screenY);
    press(from);
    moveToRow(to);
    // `entries` is 0-based, so entries[from - 1] is the entry that started at `from`.
    EXPECT_EQ(list()->text(to), entries[from - 1]) << "the entry travelled";
    EXPECT_EQ(rowFullyShown(beyond), GetParam().scrolls);
    EXPECT_EQ(list()->verticalScrollBar()->value() != scrolledBefore, GetParam().scrolls);
    release(to);
}

// The lines are strict: a row exactly on a line does not scroll, and one pixel past it does.
INSTANTIATE_TEST_SUITE_P(
    Lines, Form1ScrollTest,
    testing::Values(ScrollCase{"AboveTheUpperLine", true, MoveGesture::kUpperScrollLine - 1, true},
                    ScrollCase{"OnTheUpperLine", true, MoveGesture::kUpperScrollLine, false},
                    ScrollCase{"BetweenTheLinesGoingUp", true, 330, false},
                    ScrollCase{"BelowTheLowerLine", false, MoveGesture::kLowerScrollLine + 1, true},
                    ScrollCase{"OnTheLowerLine", false, MoveGesture::kLowerScrollLine, false},
                    ScrollCase{"BetweenTheLinesGoingDown", false, 330, false}),
    CaseName<ScrollCase>);

// Carried past the first or last fully shown row of a scrolled list, the entry scrolls the list by
// one; the highlight must stay on the entry itself, so that Delete removes it and nothing else.
class Form1MoveAtTheEdgeTest : public Form1ListTest, public testing::WithParamInterface<bool> {};

// Dragging onto the edge row past a scroll line scrolls the list by one. The moved entry must stay
// highlighted while the button is held and after release, and Delete then removes exactly that
// entry.
TEST_P(Form1MoveAtTheEdgeTest, TheMovedEntryKeepsTheHighlight) {
    const bool towardsTop = GetParam();
    int first = 0;
    int last = 0;
    const QStringList entries = startScrolled(first, last);
    const int from = towardsTop ? first + 1 : last - 1;
    const int to = towardsTop ? first : last;
    placeRowAt(to, towardsTop ? MoveGesture::kUpperScrollLine - 1 : MoveGesture::kLowerScrollLine + 1);
    // Taken before the scroll, so the release lands on the same viewport point, which by then lies
    // over a different row.
    const QPoint pointer = rowCentre(to);
    press(from);
    moveTo(pointer);
    ASSERT_TRUE(rowFullyShown(towardsTop ? to - 1 : to + 1)) << "the list scrolled";
    EXPECT_EQ(list()->selectedPosition(), to) << "while the button is held";
    // The button comes up where the pointer stayed, now over the row the scroll brought there.
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointer);
    const QString moved = entries[from - 1];
    EXPECT_EQ(list()->text(to), moved);
    EXPECT_EQ(list()->selectedPosition(), to);

    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_FALSE(list()->texts().contains(moved)) << "Delete removes the moved entry";
    // One of the 60 entries is gone.
    EXPECT_EQ(list()->count(), 59);
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Edges, Form1MoveAtTheEdgeTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Top" : "Bottom");
                         });

// With three entries the list cannot scroll, so moving past either scroll line only exchanges
// entries. B goes to the top and then to the bottom, giving C A B, and the scroll value stays 0.
TEST_F(Form1ListTest, TheFirstAndLastEntriesDoNotScrollPastTheEnds) {
    startWith(kABC);
    placeRowAt(1, MoveGesture::kUpperScrollLine - 1);
    press(2);
    moveToRow(1);
    EXPECT_EQ(texts(), (QStringList{kABC[1], kABC[0], kABC[2]}));
    placeRowAt(3, MoveGesture::kLowerScrollLine + 1);
    moveToRow(3);
    release(3);
    EXPECT_EQ(texts(), (QStringList{kABC[2], kABC[0], kABC[1]}));
    EXPECT_EQ(list()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

} // namespace
} // namespace tessaline::test
