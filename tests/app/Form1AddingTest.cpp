// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdmissionRules.h"
#include "filelist/ScanRuleCases.h"
#include "Form1Fixture.h"
#include "QStringPrinting.h"
#include "support/CaseNames.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QUrl>

namespace tessaline::test {
namespace {

using test::PrintTo;

// Compared exactly, with both carriage returns included.
const QString kTooManyFiles =
    QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

// The real window, with files on disk to add.
class Form1AddingTest : public Form1Test {
protected:
    QStringList texts() const { return list()->texts(); }
    // A file under the temporary folder, by its path there ("in/a.csv"), in the platform's form.
    QString file(const QString& relative, const QByteArray& bytes = "h\r\nv\r\n") const {
        // Writes `bytes` under the temporary folder and returns the written path in native form,
        // as the window lists it.
        return QDir::toNativeSeparators(dir.write(relative, bytes));
    }
    QString folder(const QString& relative) const {
        // Creates the folder and any missing parents before returning its native path.
        QDir().mkpath(dir.path(relative));
        return QDir::toNativeSeparators(dir.path(relative));
    }
    // Only builds a path and creates nothing, so it can name files that must not exist.
    QString native(const QString& relative) const { return QDir::toNativeSeparators(dir.path(relative)); }
    QStringList messageTexts() const { return fakes.messages.texts(); }
    // The open dialog's answer for several names chosen in `in`.
    static QString selection(const QString& in, const QStringList& names) {
        // The multi-selection form: the folder, then each name preceded by a NUL character. For
        // example, "in" with a and b gives "in\0a\0b".
        QString result = in;
        for (const QString& name : names)
            result += QChar(0) + name;
        return result;
    }
};

// "Add CSV File(s)"

TEST_F(Form1AddingTest, TheOpenDialogIsAskedForSeveralCsvFilesThatNeedNotExist) {
    start();
    click("PushButton8");
    // No answer is queued, so the dialog reports a cancel, and the list and messages must stay
    // empty.
    ASSERT_EQ(fakes.openFileDialog.requests.size(), 1u);
    const OpenFileRequest& request = fakes.openFileDialog.requests[0];
    EXPECT_EQ(request.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    EXPECT_EQ(request.filter, QStringLiteral("CSV Files (*.csv)"));
    EXPECT_TRUE(request.multipleSelection);
    EXPECT_FALSE(request.namesMustExist);
    EXPECT_EQ(list()->count(), 0) << "cancelled";
    EXPECT_TRUE(fakes.messages.shown.empty());
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

TEST_F(Form1AddingTest, OneFileIsAddedExactlyAsTheDialogReturnsIt) {
    const QString a = file(QStringLiteral("in/a.txt"));
    // Doubled separators and all: one chosen file is not collapsed.
    const QString asReturned =
        native(QStringLiteral("in")) + QDir::separator() + QDir::separator() + QStringLiteral("a.txt");
    start();
    // The list starts with `a`, then the two clicks add asReturned and `a` in queue order, giving
    // a, asReturned, a.
    list()->append(a);
    fakes.openFileDialog.answers = {asReturned, a};
    click("PushButton8");
    click("PushButton8");
    EXPECT_EQ(texts(), (QStringList{a, asReturned, a})) << "a file already listed is listed again";
    EXPECT_TRUE(fakes.messages.shown.empty());
}

TEST_F(Form1AddingTest, SeveralFilesAreTheFolderAndEachNameInTheDialogsOrder) {
    const QString in = folder(QStringLiteral("in"));
    const QString a = file(QStringLiteral("in/a.csv"));
    const QString b = file(QStringLiteral("in/b.CSV"));
    const QString typed = file(QStringLiteral("in/typed.txt"));
    start();
    fakes.openFileDialog.answers = {
        selection(in, {QStringLiteral("b.CSV"), QStringLiteral("a.csv"), QStringLiteral("typed.txt")}),
        // A folder that ends in its separator, as a root folder does, gives no doubled separator.
        selection(in + QDir::separator(), {QStringLiteral("a.csv"), QStringLiteral("b.CSV")})};
    click("PushButton8");
    // The names keep the dialog's order rather than sorted order. typed.txt is added even though
    // the filter asks for CSV files.
    EXPECT_EQ(texts(), (QStringList{b, a, typed}));
    // Cleared so that the second selection is checked on its own.
    list()->clear();
    click("PushButton8");
    EXPECT_EQ(texts(), (QStringList{a, b}));
    EXPECT_TRUE(fakes.messages.shown.empty());
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

TEST_F(Form1AddingTest, APathWhoseAttributesCannotBeReadIsRefusedWithAMessageAndTheRestAdded) {
    const QString in = folder(QStringLiteral("in"));
    const QString a = file(QStringLiteral("in/a.csv"));
    const QString c = file(QStringLiteral("in/c.csv"));
    const QString missing = native(QStringLiteral("in/missing.csv"));
    const QString missingAlone = native(QStringLiteral("elsewhere/typed.csv"));
    start();
    fakes.openFileDialog.answers = {
        selection(in, {QStringLiteral("a.csv"), QStringLiteral("missing.csv"), QStringLiteral("c.csv")}),
        missingAlone};
    // The list's size at each message shows where in the run it appeared. On the first click `a`
    // is already added (1) and `c` comes after. On the second click, both earlier files are listed
    // (2).
    std::vector<int> countAtMessage;
    fakes.messages.onShow = [&](const ShownMessage&) { countAtMessage.push_back(list()->count()); };
    click("PushButton8");
    click("PushButton8");
    EXPECT_EQ(texts(), (QStringList{a, c}));
    // A path that does not exist is refused with the bad-characters message, one per refused path,
    // and the other names are still added.
    EXPECT_EQ(messageTexts(),
              (QStringList{BadCharactersMessage(missing), BadCharactersMessage(missingAlone)}));
    EXPECT_EQ(countAtMessage, (std::vector<int>{1, 2})) << "each message in its turn";
    for (const ShownMessage& shown : fakes.messages.shown) {
        EXPECT_EQ(shown.caption, form->applicationTitle());
        EXPECT_EQ(shown.buttons, MessageButtons::Ok);
        EXPECT_EQ(shown.icon, MessageIcon::None);
    }
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

// A selection of files with long names whose result text is exactly `length` characters.
QString SelectionOfLength(const QString& folder, qsizetype length, QStringList* paths) {
    // Adds "\0name" until the text reaches `length`. `room` is what is left after the NUL. Each
    // name is exactly nameLength long: the 5-character stem plus x's cut to nameLength - 4, plus
    // ".csv". At most 200 characters, the whole room is taken and the text ends exactly at
    // `length`. Between 201 and 400 characters, half is taken. For example, room 300 gives a
    // 150-character name and leaves room 149 for the last one. The numbered stem keeps every name
    // distinct.
    QString result = folder;
    for (int i = 0; result.size() < length; ++i) {
        const qsizetype room = length - result.size() - 1;
        const QString stem = QStringLiteral("%1-").arg(i, 4, 10, QLatin1Char('0'));
        // Never so long that too little is left for a last name.
        const qsizetype nameLength = room <= 200 ? room : room <= 400 ? room / 2 : 200;
        const QString name =
            (stem + QString(200, QLatin1Char('x'))).left(nameLength - 4) + QStringLiteral(".csv");
        result += QChar(0) + name;
        if (paths)
            paths->append(folder + QDir::separator() + name);
    }
    return result;
}

TEST_F(Form1AddingTest, ASelectionPastTheDialogsLimitAddsNothingAndSaysTooManyFiles) {
    const QString in = folder(QStringLiteral("in"));
    QStringList atLimitPaths;
    // One character apart: one selection sits exactly at the dialog's limit and the other just
    // past it.
    const QString atLimit = SelectionOfLength(in, 30000, &atLimitPaths);
    const QString pastLimit = SelectionOfLength(in, 30001, nullptr);
    ASSERT_EQ(atLimit.size(), 30000);
    ASSERT_EQ(pastLimit.size(), 30001);
    // Only the at-limit files are created on disk. Each is written through its path relative to
    // the temporary folder.
    for (const QString& path : std::as_const(atLimitPaths))
        dir.write(QDir(dir.path()).relativeFilePath(QDir::fromNativeSeparators(path)), "h\r\n");

    start();
    fakes.openFileDialog.answers = {pastLimit, atLimit};
    // The over-long selection is answered first: nothing is added and one message appears.
    click("PushButton8");
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(messageTexts(), QStringList{kTooManyFiles});
    EXPECT_EQ(fakes.messages.shown[0].caption, form->applicationTitle());
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageIcon::None);

    // The at-limit selection adds every file in order and shows no second message.
    click("PushButton8");
    EXPECT_EQ(texts(), atLimitPaths);
    EXPECT_EQ(messageTexts(), QStringList{kTooManyFiles});
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

// "Add All CSV File(s) In Folder"

class Form1FolderTest : public Form1AddingTest {
protected:
    // A tree A with subfolders B and C, and B with D; files of several kinds in each.
    Form1FolderTest() {
        // Each file is made with its folders. The tree mixes a non-CSV file, a "~" file and a
        // dot-named file and folder, to test what the scan leaves out.
        for (const char* name : {"A/z.csv", "A/b.CSV", "A/notes.txt", "A/~lock.csv", "A/.hidden.csv",
                                 "A/C/c.csv", "A/B/b.csv", "A/B/D/d1.csv", "A/B/D/D0.csv", "A/B/D/.x/e.csv"})
            file(QLatin1String(name));
    }
    QString tree() const { return native(QStringLiteral("A")); }
    // The ".csv" files of the tree in the scan's order: folder by folder breadth-first, each in
    // name order without regard to case; "~" files and hidden files left out.
    QStringList treeCsvFiles() const {
        // Breadth-first order: A's files, then B and C, then D, then .x. D0.csv comes before
        // d1.csv because case is ignored. The list keeps .x/e.csv but drops A/.hidden.csv,
        // A/~lock.csv and notes.txt.
        QStringList paths;
        for (const char* name : {"A/b.CSV", "A/z.csv", "A/B/b.csv", "A/C/c.csv", "A/B/D/D0.csv",
                                 "A/B/D/d1.csv", "A/B/D/.x/e.csv"})
            paths << native(QLatin1String(name));
        return paths;
    }
};

TEST_F(Form1FolderTest, ThePickedTreesCsvFilesAreAddedFolderByFolder) {
    // The dialog must start at the stored LastFolder, and the pick replaces it.
    store(QStringLiteral("LastFolder"), QStringLiteral("/earlier/pick"));
    start();
    list()->append(QStringLiteral("/already/there.csv"));
    fakes.folderDialog.answers = {tree()};
    click("PushButton9");

    ASSERT_EQ(fakes.folderDialog.requests.size(), 1u);
    EXPECT_EQ(fakes.folderDialog.requests[0].title, QStringLiteral("Please select folder:"));
    EXPECT_EQ(fakes.folderDialog.requests[0].initialFolder, QStringLiteral("/earlier/pick"));
    EXPECT_EQ(stored(QStringLiteral("LastFolder")), tree());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("/already/there.csv")} + treeCsvFiles());
    // The scan has finished once the click returns.
    EXPECT_FALSE(form->isBusy());
    EXPECT_TRUE(fakes.messages.shown.empty());
    EXPECT_TRUE(fakes.reporter.reports.empty());

    // The next pick starts where this one ended, and adds everything again.
    fakes.folderDialog.answers = {tree() + QDir::separator()};
    click("PushButton9");
    EXPECT_EQ(fakes.folderDialog.requests[1].initialFolder, tree());
    EXPECT_EQ(stored(QStringLiteral("LastFolder")), tree() + QDir::separator());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("/already/there.csv")} + treeCsvFiles() + treeCsvFiles());
}

TEST_F(Form1FolderTest, FolderNamesAndDepthFollowTheFileSystemsOwnRules) {
    QStringList scanned;
    // Each case from FolderNameCases gets a folder holding x.csv. Only cases marked `scanned` are
    // expected in the list.
    for (const FolderNameCase& c : FolderNameCases()) {
        const QString csv =
            QStringLiteral("names/") + QString::fromUtf16(c.folder) + QStringLiteral("/x.csv");
        file(csv);
        if (c.scanned)
            scanned << native(csv);
    }
    // A file at the bottom of the folder that DeepFolder returns, which a breadth-first scan
    // reaches last.
    const QString deep = DeepFolder(dir.path(), QStringLiteral("names/deep"), 300);
    const QString deepCsv = file(deep + QStringLiteral("/z.csv"));
    start();
    fakes.folderDialog.answers = {native(QStringLiteral("names"))};
    click("PushButton9");
    QStringList added = texts();
    // On failure, the whole list is printed to show what was added.
    EXPECT_EQ(added.size(), scanned.size() + 1) << added.join(u' ').toStdString();
    EXPECT_EQ(added.last(), deepCsv) << "the deepest folder comes last";
    added.removeLast();
    // Apart from the deepest file, the order is not checked, so both lists are sorted before
    // comparing.
    added.sort();
    scanned.sort();
    EXPECT_EQ(added, scanned);
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

struct PickCase {
    const char* name;
    // Picks that add nothing, named by `name` in the case list.
    bool cancel; // else the picked folder holds no ".csv" file
};

class Form1EmptyPickTest : public Form1FolderTest, public testing::WithParamInterface<PickCase> {};

TEST_P(Form1EmptyPickTest, AddsNothingAndShowsNothing) {
    // The picked folder has only a subfolder holding a non-CSV file, so a scan finds nothing to
    // add.
    const QString empty = folder(QStringLiteral("empty/sub"));
    file(QStringLiteral("empty/sub/notes.txt"));
    const QString picked = native(QStringLiteral("empty"));
    start();
    // A pointer shape set beforehand shows whether the click touched the cursor. A real pick ends
    // on the arrow even when nothing is found.
    form->setCursor(Qt::PointingHandCursor);
    fakes.folderDialog.answers = {GetParam().cancel ? QString() : picked};
    click("PushButton9");
    EXPECT_EQ(list()->count(), 0);
    // A real pick is stored even when it adds nothing. After a cancel, LastFolder still reads
    // "<absent>", as when nothing was stored.
    EXPECT_EQ(stored(QStringLiteral("LastFolder")), GetParam().cancel ? QStringLiteral("<absent>") : picked);
    EXPECT_EQ(form->cursor().shape(), GetParam().cancel ? Qt::PointingHandCursor : Qt::ArrowCursor)
        << "a cancel leaves the pointer alone";
    EXPECT_TRUE(fakes.messages.shown.empty());
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Picks, Form1EmptyPickTest,
                         testing::Values(PickCase{"Cancel", true}, PickCase{"FolderWithoutCsvFiles", false}),
                         CaseName<PickCase>);

// Drag and drop

class Form1DropTest : public Form1FolderTest {
protected:
    // Drags `data` over the middle of the list and releases it there, as the platform delivers
    // it; returns whether the list took it.
    bool drop(const QMimeData& data, Qt::DropAction proposed = Qt::CopyAction) {
        // Drops on the middle of the list's viewport, where items are shown.
        return dropOn(list()->viewport(), list()->viewport()->rect().center(), data, proposed);
    }
    // The same at `at` in the window: the drag goes to the widget there or the nearest one above it
    // that takes drops, as Qt's window hands it on.
    bool dropAt(const QPoint& at, const QMimeData& data) {
        // Climbs from the widget under the point to the first one that accepts drops, stopping at
        // the window. If none accepts, the drag is refused.
        QWidget* target = form->childAt(at);
        while (target && !target->isWindow() && !target->acceptDrops())
            target = target->parentWidget();
        if (!target || !target->acceptDrops())
            return false;
        return dropOn(target, target->mapFrom(form.get(), at), data, Qt::CopyAction);
    }
    bool dropOn(QWidget* target, const QPoint& at, const QMimeData& data, Qt::DropAction proposed) {
        // Enter, move and drop are sent in the platform's order. The source allows a move as well
        // as the proposed action, and the list must keep `proposed`.
        QDragEnterEvent enter(at, proposed | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setDropAction(proposed);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent over(at, proposed | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        over.setDropAction(proposed);
        QCoreApplication::sendEvent(target, &over);
        // Enter and move must agree, and the drop is accepted exactly when the enter was.
        EXPECT_EQ(enter.isAccepted(), over.isAccepted());
        if (enter.isAccepted()) {
            EXPECT_EQ(enter.dropAction(), proposed) << "the drop keeps the action the source proposed";
        }
        QDropEvent release(at, proposed | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        release.setDropAction(proposed);
        QCoreApplication::sendEvent(target, &release);
        EXPECT_EQ(release.isAccepted(), enter.isAccepted());
        return enter.isAccepted();
    }
    // Native paths become file URLs with forward slashes, as a file manager sends them.
    static QUrl url(const QString& path) { return QUrl::fromLocalFile(QDir::fromNativeSeparators(path)); }
};

TEST_F(Form1DropTest, DroppedFoldersAddTheirTreesFilesAndDroppedFilesAddThemselves) {
    // Dropped files are added even when named with "~" or a dot, or not ending in .csv. The
    // missing one is left out.
    const QString lone = file(QStringLiteral("loose/~lone.dat"));
    const QString hidden = file(QStringLiteral("loose/.hidden.csv"));
    const QString missing = native(QStringLiteral("loose/gone.csv"));
    const QString sub = native(QStringLiteral("A/B/D"));
    start();
    QMimeData data;
    data.setUrls({url(tree()), url(lone), url(missing), url(hidden), url(sub), url(sub)});
    EXPECT_TRUE(list()->viewport()->acceptDrops());
    EXPECT_TRUE(drop(data));

    QStringList expected;
    // A dropped folder adds all its files, notes.txt included, in the same breadth-first,
    // case-ignoring order, but still without "~" files and dot-named files. The subfolder dropped
    // twice adds its three files twice.
    for (const char* name : {"A/b.CSV", "A/notes.txt", "A/z.csv", "A/B/b.csv", "A/C/c.csv", "A/B/D/D0.csv",
                             "A/B/D/d1.csv", "A/B/D/.x/e.csv"})
        expected << native(QLatin1String(name));
    expected << lone << hidden;
    for (int twice = 0; twice < 2; ++twice) {
        for (const char* name : {"A/B/D/D0.csv", "A/B/D/d1.csv", "A/B/D/.x/e.csv"})
            expected << native(QLatin1String(name));
    }
    EXPECT_EQ(texts(), expected);
    EXPECT_TRUE(fakes.messages.shown.empty()) << "a path that cannot be examined is skipped without a word";
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

TEST_F(Form1DropTest, AFolderDroppedWithAFinalSeparatorAddsTheSameEntries) {
    start();
    QMimeData plain;
    plain.setUrls({url(tree())});
    // Dropped as a copy with a plain URL; the second drop uses a trailing slash and a move action.
    drop(plain);
    const QStringList once = texts();
    list()->clear();
    QMimeData withSeparator;
    withSeparator.setUrls({QUrl(url(tree()).toString() + QLatin1Char('/'))});
    drop(withSeparator, Qt::MoveAction);
    EXPECT_EQ(texts(), once);
    // The tree's seven CSV files plus notes.txt.
    EXPECT_EQ(once.size(), 8);
}

TEST_F(Form1DropTest, TheWholeListTakesDropsItsHeaderAndFrameToo) {
    const QString lone = file(QStringLiteral("loose/a.csv"));
    start();
    QMimeData data;
    data.setUrls({url(lone)});
    QHeaderView* header = list()->header();
    // A frame is needed so that the edge points land on the list's frame rather than its viewport.
    ASSERT_GT(list()->frameWidth(), 0);
    // The header, the left frame edge, the bottom frame row and the viewport centre each accept
    // the same file once, so it is listed four times.
    const QPoint points[] = {
        header->mapTo(form.get(), header->rect().center()),
        list()->mapTo(form.get(), QPoint(0, list()->height() / 2)),
        list()->mapTo(form.get(), QPoint(list()->width() / 2, list()->height() - 1)),
        list()->viewport()->mapTo(form.get(), list()->viewport()->rect().center()),
    };
    for (const QPoint& at : points)
        EXPECT_TRUE(dropAt(at, data)) << at.x() << "," << at.y();
    EXPECT_EQ(texts(), QStringList(std::size(points), lone));
}

struct RefusedCase {
    const char* name;
    // Fills the drag data for one case, given a local file that exists.
    std::function<void(QMimeData&, const QString& localFile)> fill;
};

class Form1RefusedDropTest : public Form1DropTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(Form1RefusedDropTest, DataThatIsNoListOfLocalFilesIsRefused) {
    const QString local = file(QStringLiteral("loose/a.csv"));
    start();
    QMimeData data;
    GetParam().fill(data, local);
    // Refused data is rejected at enter, so nothing is added and no message appears.
    EXPECT_FALSE(drop(data));
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(fakes.messages.shown.empty());
}

// The mixed case shows that a single web link makes the whole URL list refused, even though it
// also holds a local file.
INSTANTIATE_TEST_SUITE_P(
    Data, Form1RefusedDropTest,
    testing::Values(
        RefusedCase{"TextOnly", [](QMimeData& d, const QString& f) { d.setText(f); }},
        RefusedCase{"WebLink",
                    [](QMimeData& d, const QString&) {
                        d.setUrls({QUrl(QStringLiteral("https://quillmere.example/a.csv"))});
                    }},
        RefusedCase{
            "LocalFileWithAWebLink",
            [](QMimeData& d, const QString& f) {
                d.setUrls({QUrl::fromLocalFile(f), QUrl(QStringLiteral("https://quillmere.example/a.csv"))});
            }},
        RefusedCase{"Nothing", [](QMimeData&, const QString&) {}}),
    CaseName<RefusedCase>);

} // namespace
} // namespace tessaline::test
