// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form1Fixture.h"
#include "StartupRoutines.h"
#include "support/CaseNames.h"

namespace tessaline::test {
namespace {

using test::PrintTo;

// The source text carried by failures that start-up reports, trailing space included.
const QString kFormLoad = QStringLiteral("in Quartzbay2021/08/31.Form1.Form_Load ");

// A start with no stored settings shows the built-in defaults and writes them to the store.
TEST_F(Form1Test, FirstStartShowsTheDefaultsAndWritesThemBack) {
    start();
    // selectedOptions() gives one character per option, 1 to 7, with '1' for selected. The
    // defaults select Option1 and Option6.
    EXPECT_EQ(selectedOptions(), QStringLiteral("1000010"));
    EXPECT_EQ(text1()->text(), desktopFolder + QDir::separator());
    EXPECT_EQ(text2()->text(), QStringLiteral("|"));
    EXPECT_TRUE(control<QGroupBox>("Frame6")->isEnabled());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tessaline"));
    EXPECT_EQ(form->applicationTitle(), QStringLiteral("Tessaline"));
    // The fake message service records its owner, which must be this window so boxes are shown
    // over it.
    EXPECT_EQ(fakes.messages.owner, form.get()) << "the boxes belong to the window";
    EXPECT_FALSE(form->windowIcon().pixmap(32).isNull()) << "the icon built into the program";
    EXPECT_TRUE(fakes.reporter.reports.empty());
    EXPECT_TRUE(fakes.messages.shown.empty());

    // Boolean settings are written as the texts "True" and "False".
    const char* expected[][2] = {{"Option1", "True"},  {"Option2", "False"}, {"Option3", "False"},
                                 {"Option4", "False"}, {"Option5", "False"}, {"Option6", "True"},
                                 {"Option7", "False"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(stored(QLatin1String(key)), QLatin1String(value)) << key;
    EXPECT_EQ(stored(QStringLiteral("Text1")), desktopFolder + QDir::separator());
    // The box already holds "|", so restoring it changes nothing and writes nothing.
    EXPECT_EQ(stored(QStringLiteral("Other")), QStringLiteral("<absent>"));
}

TEST_F(Form1Test, WithoutADesktopFolderResultsGoToTheHomeFolder) {
    // Removing the desktop folder forces the output folder to fall back to the home folder.
    ASSERT_TRUE(QDir(desktopFolder).removeRecursively());
    start();
    EXPECT_EQ(text1()->text(), homeFolder + QDir::separator());
    EXPECT_EQ(stored(QStringLiteral("Text1")), homeFolder + QDir::separator());
    // The first conversion needs no other folder.
    list()->append(QDir::toNativeSeparators(dir.write(QStringLiteral("in/a.csv"), "k\r\nv\r\n")));
    click("PushButton7");
    EXPECT_EQ(fakes.messages.texts(), QStringList{QStringLiteral("Done.")});
    EXPECT_TRUE(QFileInfo::exists(QDir(homeFolder).filePath(QStringLiteral("a.json"))));
}

TEST_F(Form1Test, TheListHasItsOneColumn) {
    start();
    EXPECT_EQ(list()->columnCount(), 1);
    EXPECT_EQ(list()->headerItem()->text(0), QStringLiteral("CSV File(s)"));
    // The width is fixed at 467 pixels and checked exactly.
    EXPECT_EQ(list()->columnWidth(0), 467);
    EXPECT_EQ(list()->toolTip(),
              QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                             "line to right and out of window to reveal full names."));
}

// storedValues are written before start. selected is the expected selectedOptions() text, and
// folderBoxEnabled is the expected state of both Frame6 and PushButton1.
struct RestoreCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> storedValues;
    const char* selected; // Option1 … Option7
    bool folderBoxEnabled;
};

class Form1RestoreTest : public Form1Test, public testing::WithParamInterface<RestoreCase> {};

TEST_P(Form1RestoreTest, StoredOptionsAreRestored) {
    for (const auto& [key, value] : GetParam().storedValues)
        store(QLatin1String(key), QLatin1String(value));
    start();
    EXPECT_EQ(selectedOptions(), QLatin1String(GetParam().selected));
    // In every case, Frame6 and PushButton1 are enabled only when Option6 ends up selected. They
    // are disabled when Option7 is selected or when neither is.
    EXPECT_EQ(control<QGroupBox>("Frame6")->isEnabled(), GetParam().folderBoxEnabled);
    EXPECT_EQ(control<QPushButton>("PushButton1")->isEnabled(), GetParam().folderBoxEnabled);
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

// Options 1–5 form one group and 6–7 another. In NumbersWrittenByHand, "0" reads as false while
// "1" and "-1" read as true, so Option3 and Option7 end up selected, giving 0010001. In
// NoDelimiter, no option of the first group stays selected.
INSTANTIATE_TEST_SUITE_P(
    Stores, Form1RestoreTest,
    testing::Values(
        RestoreCase{"Tab", {{"Option1", "False"}, {"Option4", "True"}}, "0001010", true},
        RestoreCase{"NoDelimiter", {{"Option1", "False"}}, "0000010", true},
        RestoreCase{"BesideOriginals", {{"Option6", "False"}, {"Option7", "True"}}, "1000001", false},
        RestoreCase{"NoOutputOption", {{"Option6", "False"}}, "1000000", false},
        RestoreCase{"NumbersWrittenByHand",
                    {{"Option1", "0"}, {"Option3", "1"}, {"Option7", "-1"}},
                    "0010001",
                    false},
        RestoreCase{"AnyLetterCase", {{"Option1", "FALSE"}, {"Option2", "true"}}, "0100010", true},
        // Several marked in one group: the last in key order wins.
        RestoreCase{"SeveralMarked",
                    {{"Option2", "True"}, {"Option5", "True"}, {"Option7", "True"}},
                    "0000101",
                    false}));

// Stored texts are taken as they are: spaces are not trimmed and the folder is not checked for
// existence.
TEST_F(Form1Test, StoredTextsAreRestoredVerbatim) {
    store(QStringLiteral("Text1"), QStringLiteral(" /no/such folder, really "));
    store(QStringLiteral("Other"), QStringLiteral(" ;; "));
    start();
    EXPECT_EQ(text1()->text(), QStringLiteral(" /no/such folder, really "));
    EXPECT_EQ(text2()->text(), QStringLiteral(" ;; "));
}

// "yes" and "maybe" are not readable booleans. Each is reported once, at steps 140 and 150, and a
// readable value such as Option4's still applies.
TEST_F(Form1Test, AnUnreadableOptionIsReportedAndLeavesTheButtonAsItWas) {
    store(QStringLiteral("Option1"), QStringLiteral("yes"));
    store(QStringLiteral("Option4"), QStringLiteral("True"));
    store(QStringLiteral("Option6"), QStringLiteral("maybe"));
    start();
    ASSERT_EQ(fakes.reporter.steps(), (std::vector<int>{140, 150}));
    for (const auto& report : fakes.reporter.reports) {
        EXPECT_EQ(report.source, kFormLoad);
        EXPECT_EQ(report.description, QStringLiteral("Type mismatch"));
    }
    // Option1 stayed selected until Option4 took over; Option6 kept its designed selection.
    EXPECT_EQ(selectedOptions(), QStringLiteral("0001010"));
    EXPECT_TRUE(control<QGroupBox>("Frame6")->isEnabled());
}

// The second window gets fresh fakes, so only its own reports are checked, and it reads the
// options and text the first run stored.
TEST_F(Form1Test, SettingsPersistAcrossTwoStarts) {
    start();
    QTest::mouseClick(option(3), Qt::LeftButton);
    QTest::mouseClick(option(7), Qt::LeftButton);
    text2()->setText(QStringLiteral("::"));
    form.reset();

    FakeSeams second;
    form = std::make_unique<Form1>(second.seams(settingsFile, programFolder));
    EXPECT_EQ(selectedOptions(), QStringLiteral("0010001"));
    EXPECT_EQ(text2()->text(), QStringLiteral("::"));
    EXPECT_FALSE(control<QGroupBox>("Frame6")->isEnabled());
    EXPECT_TRUE(second.reporter.reports.empty());
}

TEST_F(Form1Test, ClosingTheWindowEndsTheProcessAndWritesNothing) {
    start();
    const QByteArray before = TempDir::read(settingsFile);
    form->close();
    // Closing calls the process-end seam exactly once and leaves the settings file byte-for-byte
    // unchanged.
    EXPECT_EQ(fakes.processEnd.endings, 1);
    EXPECT_EQ(TempDir::read(settingsFile), before);
}

// fraction is the fake random source's single value; opensHomePage says whether a shell open is
// expected for it.
struct DrawCase {
    double fraction;
    bool opensHomePage;
};

// This printer gives gtest a readable description of each draw case.
void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << "draw " << c.fraction;
}

class Form1HomePageTest : public Form1Test, public testing::WithParamInterface<DrawCase> {};

TEST_P(Form1HomePageTest, TheHomePageOpensOnADrawOfSeven) {
    // Start-up draws exactly once.
    fakes.random.fractions = {GetParam().fraction};
    start();
    EXPECT_EQ(fakes.random.draws, 1);
    if (GetParam().opensHomePage)
        EXPECT_EQ(fakes.shell.opened, std::vector<QUrl>{QUrl(QStringLiteral("https://quillmere.example/"))});
    else
        EXPECT_TRUE(fakes.shell.opened.empty());
}

// The cases bracket the opening range: 0.055 and 0.071 open nothing, while 0.061 and 0.069 open
// the home page.
INSTANTIATE_TEST_SUITE_P(Draws, Form1HomePageTest,
                         testing::Values(DrawCase{0.0, false}, DrawCase{0.055, false}, DrawCase{0.061, true},
                                         DrawCase{0.069, true}, DrawCase{0.071, false},
                                         DrawCase{0.9999, false}));

TEST_F(Form1Test, TheHandPointerComesFromTheFileBesideTheProgram) {
    // The cursor file beside the program has hot spot (9, 3), which must reach the window's
    // cursor.
    dir.write(QStringLiteral("program/HAND-M.CUR"), CursorFileBytes(9, 3));
    start();
    EXPECT_TRUE(fakes.reporter.reports.empty());
    QTest::mouseMove(control<QPushButton>("PushButton2"));
    // QTRY keeps polling because the cursor changes only after the mouse move event is processed.
    QTRY_COMPARE(form->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form->cursor().hotSpot(), QPoint(9, 3));
}

TEST_F(Form1Test, AnUnreadablePointerFileIsReportedAndStartUpGoesOn) {
    // An unreadable cursor file is reported once at step 106. The remaining start-up steps still
    // set the defaults.
    dir.write(QStringLiteral("program/HAND-M.CUR"), "not a cursor");
    start();
    ASSERT_EQ(fakes.reporter.steps(), std::vector<int>{106});
    EXPECT_EQ(fakes.reporter.reports[0].source, kFormLoad);
    EXPECT_EQ(selectedOptions(), QStringLiteral("1000010"));
    EXPECT_EQ(text1()->text(), desktopFolder + QDir::separator());
}

TEST_F(Form1Test, WithoutTheSkinFileTheFramesStayWhite) {
    start();
    // Without the skin file, no style sheet is set and the frames and option buttons keep a white
    // background.
    EXPECT_EQ(form->styleSheet(), QString());
    for (const char* name : {"Frame2", "Frame5", "Frame6"})
        EXPECT_EQ(control<QGroupBox>(name)->palette().color(QPalette::Window), QColor(Qt::white)) << name;
    EXPECT_EQ(option(3)->palette().color(option(3)->backgroundRole()), QColor(Qt::white));
}

TEST_F(Form1Test, TheSkinFileGivesTheFramesTheWindowColourAndStylesTheWindow) {
    const QByteArray sheet = "QPushButton { color: rgb(10, 20, 30); }";
    // The skin file is applied verbatim as the window's style sheet. The three frames and all
    // seven options then take the window's button colour.
    dir.write(QStringLiteral("program/x/o.cjs"), sheet);
    start();
    EXPECT_TRUE(fakes.reporter.reports.empty());
    EXPECT_EQ(form->styleSheet(), QString::fromUtf8(sheet));
    const QColor face = form->palette().color(QPalette::Button);
    EXPECT_NE(face, QColor(Qt::white));
    for (const char* name : {"Frame2", "Frame5", "Frame6"})
        EXPECT_EQ(control<QGroupBox>(name)->palette().color(QPalette::Window), face) << name;
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(option(n)->palette().color(option(n)->backgroundRole()), face) << n;
}

TEST_F(Form1Test, ASkinNameThatIsAFolderIsNoSkin) {
    // A folder at the skin file's path counts as no skin, and nothing is reported.
    QDir().mkpath(dir.path(QStringLiteral("program/x/o.cjs")));
    start();
    EXPECT_TRUE(fakes.reporter.reports.empty());
    EXPECT_EQ(form->styleSheet(), QString());
}

} // namespace
} // namespace tessaline::test
