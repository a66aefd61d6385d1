// SPDX-License-Identifier: GPL-3.0-or-later
// The frame "Output Format": where it and the controls around it stand, how it looks, and how its
// choices are stored and restored. What a run makes of them is in Form1RunTest.cpp.

#include "Form1Fixture.h"
#include "support/CaseNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>

#include <map>

namespace tessaline::test {
namespace {

using test::PrintTo;

QRect fromTwips(int left, int top, int width, int height) {
    const auto px = [](int twips) { return qRound(twips / 15.0); };
    return {px(left), px(top), px(width), px(height)};
}

// One control's expected geometry. The values are relative to the control's parent, the frame or
// the window, because they are compared with QWidget::geometry, which is in parent coordinates.
struct Placement {
    const char* name;
    int left, top, width, height; // twips, in the control's frame or the window
};

// Every control of the window: the new frame, the two that moved below it, and all the rest where
// they always were.
const Placement kPlacements[] = {
    {"Frame7", 120, 6930, 7800, 945},       {"PushButton7", 120, 7990, 7800, 405},
    {"ProgressBar1", 120, 8510, 7800, 405}, {"PushButton2", 120, 120, 7800, 405},
    {"ListView1", 120, 630, 7800, 2535},    {"PushButton8", 120, 3250, 3840, 405},
    {"PushButton9", 4080, 3250, 3840, 405}, {"PushButton4", 120, 3760, 3840, 405},
    {"PushButton5", 4080, 3760, 3840, 405}, {"Frame2", 120, 4230, 7800, 705},
    {"Option1", 240, 300, 1140, 225},       {"Option2", 1485, 300, 1725, 225},
    {"Option3", 3330, 300, 1455, 225},      {"Option4", 4860, 300, 780, 225},
    {"Option5", 5760, 300, 825, 225},       {"Text2", 6600, 255, 915, 330},
    {"Frame5", 120, 5000, 7800, 1815},      {"Option6", 240, 300, 3615, 255},
    {"Frame6", 480, 510, 6840, 810},        {"Text1", 240, 300, 5670, 345},
    {"PushButton1", 6000, 300, 600, 345},   {"Option7", 240, 1410, 3615, 255},
};

// Checks the window size and each listed control against the twip table. It then checks the five
// buttons inside Frame7 for parent, caption, row, a caption that fits, lying inside the frame, the
// option buttons' font, and no overlap with the button before them in the same row.
TEST_F(Form1Test, TheOutputFormatFrameSitsBetweenTheSaveOptionAndStartConverting) {
    start();
    // 8040 by 9040 twips: 536 by 603 pixels.
    EXPECT_EQ(form->size(), fromTwips(0, 0, 8040, 9040).size());
    for (const Placement& p : kPlacements)
        EXPECT_EQ(control<QWidget>(p.name)->geometry(), fromTwips(p.left, p.top, p.width, p.height))
            << p.name;

    auto* frame = control<QGroupBox>("Frame7");
    EXPECT_EQ(frame->title(), QStringLiteral("Output Format"));
    const struct {
        const char* name;
        const char* caption;
        int top; // twips in the frame
    } inside[] = {{"Option8", "JSON layout (classic)", 300},
                  {"Option9", "JSON", 300},
                  {"Option10", "JSON Lines", 300},
                  {"Check1", "Fields may be quoted (RFC 4180)", 600},
                  {"Check2", "Numbers and true/false as JSON values", 600}};
    // Maps a row's top in twips to the right edge of the last button checked on that row.
    // operator[] gives 0 for a row not seen yet, so the first button of a row only has to start
    // right of x 0. The overlap check relies on `inside` listing each row from left to right.
    std::map<int, int> rowEnds; // by top
    for (const auto& c : inside) {
        auto* button = control<QAbstractButton>(c.name);
        EXPECT_EQ(button->parentWidget(), frame) << c.name;
        EXPECT_EQ(button->text(), QLatin1String(c.caption));
        // Only the top is taken from the table. 300 twips gives 20 pixels and 600 gives 40, so
        // Option8 to Option10 share one row and the check boxes another.
        EXPECT_EQ(button->y(), fromTwips(0, c.top, 0, 0).y()) << c.name;
        // sizeHint holds the indicator plus the caption at the button's font, so a narrower button
        // would cut its caption.
        EXPECT_LE(button->sizeHint().width(), button->width()) << c.name << ": the caption fits";
        EXPECT_TRUE(frame->rect().contains(button->geometry())) << c.name;
        // Each button in the frame must use the same font as Option1, so the new frame matches the
        // existing option buttons.
        EXPECT_EQ(button->font(), option(1)->font()) << c.name;
        EXPECT_GT(button->x(), rowEnds[c.top]) << c.name << " overlaps the button before it";
        rowEnds[c.top] = button->geometry().right();
    }
    EXPECT_EQ(frame->font(), control<QGroupBox>("Frame2")->font());
    // Check2 gets a full geometry check: 3900, 600, 3840 and 255 twips are 260, 40, 256 and 17
    // pixels.
    EXPECT_EQ(control<QWidget>("Check2")->geometry(), fromTwips(3900, 600, 3840, 255));
}

// The first window runs with no file at program/x/o.cjs and all six widgets must be white. The
// second window starts after that file is written, and their backgrounds must then equal the
// window palette's Button colour.
TEST_F(Form1Test, TheOutputFormatFrameIsDressedLikeTheOthers) {
    start();
    for (const char* name : {"Frame7", "Option8", "Option9", "Option10", "Check1", "Check2"}) {
        QWidget* widget = control<QWidget>(name);
        EXPECT_EQ(widget->palette().color(widget->backgroundRole()), QColor(Qt::white)) << name;
    }
    // start() builds a new window, so the first one is destroyed before the file appears; only the
    // second window can find it.
    form.reset();

    dir.write(QStringLiteral("program/x/o.cjs"), "QPushButton { color: rgb(10, 20, 30); }");
    start();
    // Read from the running window's palette, so whatever the skin does to the button face becomes
    // the expected colour.
    const QColor face = form->palette().color(QPalette::Button);
    for (const char* name : {"Frame7", "Option8", "Option9", "Option10", "Check1", "Check2"}) {
        QWidget* widget = control<QWidget>(name);
        EXPECT_EQ(widget->palette().color(widget->backgroundRole()), face) << name << " with the skin";
    }
}

// With HAND-M.CUR beside the program, moving over PushButton7 gives the window a bitmap pointer.
// Moving over each button of the frame must leave that pointer in place, while the frame's own
// empty corner must drop it.
TEST_F(Form1Test, OverTheOutputFormatFrameThePointerIsTheDefaultAndItsButtonsLeaveItAsItIs) {
    // A 32 by 32 cursor file with its hot spot at 4, 4.
    dir.write(QStringLiteral("program/HAND-M.CUR"), CursorFileBytes(4, 4));
    start();
    // Sends a move with no button held straight to the widget. sendEvent delivers it before
    // returning, so the window's pointer can be checked right after.
    const auto moveOver = [](QWidget* widget, const QPointF& local) {
        QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    };
    auto* start = control<QPushButton>("PushButton7");
    const QPointF middle(start->width() / 2.0, start->height() / 2.0);
    for (const char* name : {"Option8", "Option9", "Option10", "Check1", "Check2"}) {
        // The bitmap pointer is set again before each button. A button that leaves the pointer
        // alone is then told apart from one that only never saw it reset.
        moveOver(start, middle);
        moveOver(control<QWidget>(name), QPointF(3, 3));
        EXPECT_EQ(form->cursor().shape(), Qt::BitmapCursor) << name;
    }
    auto* frame = control<QGroupBox>("Frame7");
    // Three pixels in from the lower left corner lies inside the frame but under none of its
    // buttons. The frame is 945 twips (63 px) high and the lower row ends at 600 + 255 twips (57
    // px), while this point is at 60 px.
    moveOver(frame, QPointF(3, frame->height() - 3));
    EXPECT_NE(form->cursor().shape(), Qt::BitmapCursor);
}

// Stored values for Format, Quoted and Types, and what the frame must show after the window starts
// with them.
struct StoredFormatCase {
    const char* name;
    const char* format; // nullptr: absent
    const char* quoted; // nullptr: absent
    const char* types;  // nullptr: absent
    int selected;       // Option8, 9 or 10
    bool checked;
    // Check2 keeps its stored tick even when Option8 disables it, as the Layout case shows.
    bool typesChecked; // enabled with JSON and JSON Lines only
};

class Form1StoredFormatTest : public Form1Test, public testing::WithParamInterface<StoredFormatCase> {};

// Writes only the keys the case has, then starts the window. It checks that exactly one of Option8
// to Option10 is selected, the state of both check boxes, and that Check2 is disabled only under
// Option8. Unknown values must be read without any message or report, and the other option groups
// must keep their defaults of 1000010.
TEST_P(Form1StoredFormatTest, IsRestoredAndWhatIsNotKnownReadsAsTheDefault) {
    const StoredFormatCase& c = GetParam();
    if (c.format)
        store(QStringLiteral("Format"), QLatin1String(c.format));
    if (c.quoted)
        store(QStringLiteral("Quoted"), QLatin1String(c.quoted));
    if (c.types)
        store(QStringLiteral("Types"), QLatin1String(c.types));
    start();
    for (int n = 8; n <= 10; ++n)
        EXPECT_EQ(option(n)->isChecked(), n == c.selected) << "Option" << n;
    EXPECT_EQ(control<QCheckBox>("Check1")->isChecked(), c.checked);
    EXPECT_EQ(control<QCheckBox>("Check2")->isChecked(), c.typesChecked);
    EXPECT_EQ(control<QCheckBox>("Check2")->isEnabled(), c.selected != 8);
    EXPECT_EQ(selectedOptions(), QStringLiteral("1000010")) << "the other groups keep their defaults";
    EXPECT_TRUE(fakes.reporter.reports.empty());
    EXPECT_TRUE(fakes.messages.shown.empty());
}

// Letter case is ignored in both the format name and True/False, as jsonlines and TRUE show.
// Unknown or empty text reads like an absent key: Option8 with both boxes clear.
INSTANTIATE_TEST_SUITE_P(
    Stores, Form1StoredFormatTest,
    testing::Values(StoredFormatCase{"Absent", nullptr, nullptr, nullptr, 8, false, false},
                    StoredFormatCase{"Layout", "Layout", "False", "True", 8, false, true},
                    StoredFormatCase{"Json", "Json", "True", "False", 9, true, false},
                    StoredFormatCase{"JsonTyped", "Json", "False", "True", 9, false, true},
                    StoredFormatCase{"JsonLines", "JsonLines", "False", nullptr, 10, false, false},
                    StoredFormatCase{"AnyLetterCase", "jsonlines", "TRUE", "true", 10, true, true},
                    StoredFormatCase{"Unknown", "Xml", "maybe", "maybe", 8, false, false},
                    StoredFormatCase{"Empty", "", "", "", 8, false, false}),
    test::CaseName<StoredFormatCase>);

// Marks Option1 to Option7 as "untouched" after the window has started. Each format click must
// then change only Format, Quoted or Types, and the change is visible at once because stored()
// reads the file anew each time.
TEST_F(Form1Test, EachFormatClickIsStoredAtOnceAndOnlyItsOwnKey) {
    start();
    for (int n = 1; n <= 7; ++n)
        store(QStringLiteral("Option%1").arg(n), QStringLiteral("untouched"));
    // Each row is one click and the three stored values after it; "<absent>" is what stored()
    // returns for a key that is not there. The first click hits Check2 while the classic layout
    // disables it, so nothing is written. Later, Option8 writes "Layout" but leaves Types as it
    // was.
    const struct {
        const char* control;
        const char* format;
        const char* quoted;
        const char* types;
    } clicks[] = {{"Check2", "<absent>", "<absent>", "<absent>"}, // not under the classic layout
                  {"Option9", "Json", "<absent>", "<absent>"},    {"Check2", "Json", "<absent>", "True"},
                  {"Option10", "JsonLines", "<absent>", "True"},  {"Check1", "JsonLines", "True", "True"},
                  {"Option8", "Layout", "True", "True"},          {"Check1", "Layout", "False", "True"},
                  {"Option9", "Json", "False", "True"},           {"Check2", "Json", "False", "False"}};
    for (const auto& click : clicks) {
        QTest::mouseClick(control<QAbstractButton>(click.control), Qt::LeftButton);
        EXPECT_EQ(stored(QStringLiteral("Format")), QLatin1String(click.format)) << click.control;
        EXPECT_EQ(stored(QStringLiteral("Quoted")), QLatin1String(click.quoted)) << click.control;
        EXPECT_EQ(stored(QStringLiteral("Types")), QLatin1String(click.types)) << click.control;
        // Check2's enabled state follows Option8 after every click, not only at start.
        EXPECT_EQ(control<QCheckBox>("Check2")->isEnabled(), !option(8)->isChecked()) << click.control;
    }
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(stored(QStringLiteral("Option%1").arg(n)), QStringLiteral("untouched"));
    // The format options form a group of their own, so none of the clicks moves the selection in
    // the other two groups.
    EXPECT_EQ(selectedOptions(), QStringLiteral("1000010")) << "a group of its own";

    // The next start shows what was clicked last.
    form.reset();
    // The new window reads the last stored values: Format Json, from the second-to-last click, and
    // Quoted False, from the last Check1 click.
    start();
    EXPECT_TRUE(option(9)->isChecked());
    EXPECT_FALSE(control<QCheckBox>("Check1")->isChecked());
}

} // namespace
} // namespace tessaline::test
