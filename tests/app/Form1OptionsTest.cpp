// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form1Fixture.h"
#include "support/CaseNames.h"

#include <QApplication>
#include <QMouseEvent>

namespace tessaline::test {
namespace {

using test::PrintTo;

const QString kPushButton1Click = QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton1_Click ");

class Form1OptionsTest : public Form1Test {
protected:
    // The seven stored option values joined by spaces, with "<absent>" for any missing key.
    QString optionKeys() const {
        QStringList values;
        for (int n = 1; n <= 7; ++n)
            values << stored(QStringLiteral("Option%1").arg(n));
        return values.join(QLatin1Char(' '));
    }
    void markOptionKeys() {
        for (int n = 1; n <= 7; ++n)
            store(QStringLiteral("Option%1").arg(n), QStringLiteral("untouched"));
    }
    // Returns false if the window cannot become active or Text2 does not get focus, so callers can
    // ASSERT instead of testing focus moves that never happen.
    bool startWithFocusInText2() {
        start();
        QApplication::setActiveWindow(form.get());
        if (!QTest::qWaitForWindowActive(form.get()))
            return false;
        text2()->setFocus(Qt::MouseFocusReason);
        return QTest::qWaitFor([this] { return text2()->hasFocus(); });
    }
};

struct ClickCase {
    int option;
    // Stored values of Option1 to Option7 in order, as optionKeys() joins them.
    const char* keysAfter; // Option1 … Option7
};

// Names each parameter, for example "Option3", in test output.
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << "Option" << c.option;
}

class Form1OptionClickTest : public Form1OptionsTest, public testing::WithParamInterface<ClickCase> {};

// A click writes True or False for every option of its group and leaves the other group
// "untouched": Option1 to Option5 form one group, and Option6 and Option7 the other.
TEST_P(Form1OptionClickTest, AClickWritesItsWholeGroupAndOnlyThat) {
    start();
    markOptionKeys();
    QTest::mouseClick(option(GetParam().option), Qt::LeftButton);
    EXPECT_TRUE(option(GetParam().option)->isChecked());
    EXPECT_EQ(optionKeys(), QLatin1String(GetParam().keysAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Options, Form1OptionClickTest,
    testing::Values(ClickCase{1, "True False False False False untouched untouched"},
                    ClickCase{2, "False True False False False untouched untouched"},
                    ClickCase{3, "False False True False False untouched untouched"},
                    ClickCase{4, "False False False True False untouched untouched"},
                    ClickCase{5, "False False False False True untouched untouched"},
                    ClickCase{6, "untouched untouched untouched untouched untouched True False"},
                    ClickCase{7, "untouched untouched untouched untouched untouched False True"}));

// Option7 disables Frame6, Text1 and PushButton1, and Option6 enables them again. Option4 stays
// selected throughout, because it belongs to the other group.
TEST_F(Form1OptionsTest, TheFolderBoxIsUsableExactlyWhileSaveToFolderIsSelected) {
    start();
    auto* frame6 = control<QGroupBox>("Frame6");
    QTest::mouseClick(option(4), Qt::LeftButton);
    QTest::mouseClick(option(7), Qt::LeftButton);
    EXPECT_FALSE(frame6->isEnabled());
    EXPECT_FALSE(text1()->isEnabled());
    EXPECT_FALSE(control<QPushButton>("PushButton1")->isEnabled());
    EXPECT_TRUE(option(4)->isChecked()) << "the two groups are independent";
    QTest::mouseClick(option(6), Qt::LeftButton);
    EXPECT_TRUE(frame6->isEnabled());
    EXPECT_TRUE(control<QPushButton>("PushButton1")->isEnabled());
}

// Text1 is stored after each keystroke, "/tm" and then "/tmp". Text2 is stored under the key
// "Other", with its spaces kept.
TEST_F(Form1OptionsTest, EveryKeystrokeInTheBoxesIsStored) {
    start();
    text1()->clear();
    QTest::keyClicks(text1(), QStringLiteral("/tm"));
    EXPECT_EQ(stored(QStringLiteral("Text1")), QStringLiteral("/tm"));
    QTest::keyClick(text1(), Qt::Key_P);
    EXPECT_EQ(stored(QStringLiteral("Text1")), QStringLiteral("/tmp"));

    text2()->clear();
    QTest::keyClicks(text2(), QStringLiteral(" ~ "));
    EXPECT_EQ(stored(QStringLiteral("Other")), QStringLiteral(" ~ "));
}

// Emptying Text2 stores an empty value. Moving the focus away shows one message with an OK button
// and no icon, and the focus then returns to Text2.
TEST_F(Form1OptionsTest, LeavingTheDelimiterBoxEmptyAsksForAValueAndTakesTheFocusBack) {
    ASSERT_TRUE(startWithFocusInText2());
    text2()->clear();
    // stored() would give "<absent>" for a missing key, so an empty result means the key holds an
    // empty value.
    EXPECT_EQ(stored(QStringLiteral("Other")), QString());

    text1()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    const ShownMessage& message = fakes.messages.shown[0];
    EXPECT_EQ(message.text, QStringLiteral("You forgot to input a value."));
    EXPECT_EQ(message.caption, QStringLiteral("Tessaline"));
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
    EXPECT_EQ(message.icon, MessageIcon::None);
    QTRY_VERIFY(text2()->hasFocus());
    EXPECT_EQ(stored(QStringLiteral("Other")), QString()) << "the empty text stays stored";
}

TEST_F(Form1OptionsTest, LeavingTheDelimiterBoxWithATextSaysNothing) {
    ASSERT_TRUE(startWithFocusInText2());
    text1()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(text1()->hasFocus());
    EXPECT_TRUE(fakes.messages.shown.empty());
}

struct PickCase {
    const char* chosen;
    const char* text1;
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << '"' << c.chosen << '"';
}

class Form1FolderPickerTest : public Form1OptionsTest, public testing::WithParamInterface<PickCase> {};

// The output folder picker starts at LastFolderDot and stores the chosen folder back there. Text1
// gets that folder with exactly one trailing separator, so "/" and "/ends/in/" stay as they are.
// The scan's LastFolder is left alone.
TEST_P(Form1FolderPickerTest, TheChosenFolderIsRememberedAndEndsTheBoxWithOneSeparator) {
    store(QStringLiteral("LastFolderDot"), QStringLiteral("/earlier/choice"));
    store(QStringLiteral("LastFolder"), QStringLiteral("/scan/folder"));
    start();
    const QString chosen = QDir::toNativeSeparators(QLatin1String(GetParam().chosen));
    // Only one answer is queued; the second click is checked only for where its dialog starts.
    fakes.folderDialog.answers = {chosen};
    click("PushButton1");
    ASSERT_EQ(fakes.folderDialog.requests.size(), 1u);
    EXPECT_EQ(fakes.folderDialog.requests[0].title, QStringLiteral("Please select folder:"));
    EXPECT_EQ(fakes.folderDialog.requests[0].initialFolder, QStringLiteral("/earlier/choice"));
    EXPECT_EQ(stored(QStringLiteral("LastFolderDot")), chosen);
    const QString expected = QDir::toNativeSeparators(QLatin1String(GetParam().text1));
    EXPECT_EQ(text1()->text(), expected);
    EXPECT_EQ(stored(QStringLiteral("Text1")), expected);
    EXPECT_EQ(stored(QStringLiteral("LastFolder")), QStringLiteral("/scan/folder"));
    EXPECT_TRUE(fakes.reporter.reports.empty());

    // The next use starts where this one ended.
    click("PushButton1");
    ASSERT_EQ(fakes.folderDialog.requests.size(), 2u);
    EXPECT_EQ(fakes.folderDialog.requests[1].initialFolder, chosen);
}

INSTANTIATE_TEST_SUITE_P(Folders, Form1FolderPickerTest,
                         testing::Values(PickCase{"/home/user/out", "/home/user/out/"}, PickCase{"/", "/"},
                                         PickCase{"/data/with space", "/data/with space/"},
                                         PickCase{"/ends/in/", "/ends/in/"}));

// Each folder picker starts at the folder last picked with it, or, before the first pick, at the
// folder the window names for it: the output folder box's, or the home folder for the scan. Never
// at the other picker's folder, nor where some dialog was last.
struct StartCase {
    const char* name;
    const char* button;
    const char* lastFolderDot; // nullptr: none stored
    const char* lastFolder;    // nullptr: none stored
    // The home folder is the one the fixture puts in HOME.
    const char* expected;      // nullptr: the home folder
};

class Form1PickerStartTest : public Form1OptionsTest, public testing::WithParamInterface<StartCase> {};

TEST_P(Form1PickerStartTest, StartsAtItsOwnFolder) {
    const StartCase& c = GetParam();
    // The folder in the output box, used by the output picker before its first pick.
    store(QStringLiteral("Text1"), QStringLiteral("/results/box/"));
    if (c.lastFolderDot)
        store(QStringLiteral("LastFolderDot"), QLatin1String(c.lastFolderDot));
    if (c.lastFolder)
        store(QStringLiteral("LastFolder"), QLatin1String(c.lastFolder));
    start();
    click(c.button);
    ASSERT_EQ(fakes.folderDialog.requests.size(), 1u);
    EXPECT_EQ(fakes.folderDialog.requests[0].initialFolder,
              c.expected ? QLatin1String(c.expected) : homeFolder);
}

// An empty stored LastFolder counts as never picked, so the scan picker starts at the home folder.
INSTANTIATE_TEST_SUITE_P(
    Pickers, Form1PickerStartTest,
    testing::Values(
        StartCase{"OutputFolderPicked", "PushButton1", "/picked/out", "/picked/scan", "/picked/out"},
        StartCase{"OutputFolderNeverPicked", "PushButton1", nullptr, "/picked/scan", "/results/box/"},
        StartCase{"ScanPicked", "PushButton9", "/picked/out", "/picked/scan", "/picked/scan"},
        StartCase{"ScanNeverPicked", "PushButton9", "/picked/out", nullptr, nullptr},
        StartCase{"ScanStoredEmpty", "PushButton9", nullptr, "", nullptr}),
    test::CaseName<StartCase>);

// After the output picker stores a folder, the scan picker still starts at the home folder.
TEST_F(Form1OptionsTest, TheScanPickerDoesNotFollowTheOutputFolderPicker) {
    start();
    fakes.folderDialog.answers = {QStringLiteral("/picked/out")};
    click("PushButton1");
    click("PushButton9");
    ASSERT_EQ(fakes.folderDialog.requests.size(), 2u);
    EXPECT_EQ(fakes.folderDialog.requests[1].initialFolder, homeFolder);
}

// With no answer queued the dialog is cancelled. The settings file must be unchanged byte for
// byte, and no LastFolderDot must appear.
TEST_F(Form1OptionsTest, CancellingTheFolderPickerWritesNothing) {
    store(QStringLiteral("Text1"), QStringLiteral("/kept/"));
    start();
    const QByteArray before = TempDir::read(settingsFile);
    click("PushButton1");
    EXPECT_EQ(fakes.folderDialog.requests.size(), 1u);
    EXPECT_EQ(fakes.folderDialog.requests[0].initialFolder, QStringLiteral("/kept/"))
        << "before the first pick, the folder in the box";
    EXPECT_EQ(text1()->text(), QStringLiteral("/kept/"));
    EXPECT_EQ(TempDir::read(settingsFile), before);
    EXPECT_EQ(stored(QStringLiteral("LastFolderDot")), QStringLiteral("<absent>"));
}

// The settings file is compared byte for byte before and after two Help clicks.
TEST_F(Form1OptionsTest, HelpShowsTheSameNoticeEveryTimeAndChangesNothing) {
    start();
    const QByteArray before = TempDir::read(settingsFile);
    click("PushButton2");
    click("PushButton2");
    ASSERT_EQ(fakes.messages.shown.size(), 2u);
    for (const ShownMessage& message : fakes.messages.shown) {
        EXPECT_EQ(message.text,
                  QStringLiteral("Some files with complicated structure sometimes could not be "
                                 "converted and will require manual processing later. Please email "
                                 "support@quillmere.example if you have any questions."));
        EXPECT_EQ(message.caption, QStringLiteral("Tessaline"));
        EXPECT_EQ(message.buttons, MessageButtons::Ok);
        EXPECT_EQ(message.icon, MessageIcon::None);
    }
    EXPECT_EQ(TempDir::read(settingsFile), before);
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

class Form1PointerTest : public Form1OptionsTest {
protected:
    // A move with no button held, as the pointer passing over `widget` delivers it.
    void moveOver(QWidget* widget) {
        moveOver(widget, QPointF(widget->width() / 2.0, widget->height() / 2.0));
    }
    // Near the lower left corner: a frame's own area, with no control of it there.
    void moveNearCorner(QWidget* widget) { moveOver(widget, QPointF(3, widget->height() - 3)); }
    void moveOver(QWidget* widget, const QPointF& local) {
        QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    // A bitmap pointer means the window shows the cursor read from HAND-M.CUR.
    bool windowHasOwnPointer() const { return form->cursor().shape() == Qt::BitmapCursor; }
    // SetUp runs before each test body, so the cursor file exists before start().
    void SetUp() override { dir.write(QStringLiteral("program/HAND-M.CUR"), CursorFileBytes(4, 4)); }
};

// Each push button shows the custom pointer, and a move into Frame2's empty corner drops it. The
// window itself, Frame5, Frame6 and both text boxes must drop it as well, each after PushButton7
// has set it again.
TEST_F(Form1PointerTest, ButtonsShowTheCustomPointerAndFramesAndBoxesTheDefault) {
    start();
    for (const char* button : {"PushButton1", "PushButton2", "PushButton4", "PushButton5", "PushButton7",
                               "PushButton8", "PushButton9"}) {
        moveOver(control<QPushButton>(button));
        EXPECT_TRUE(windowHasOwnPointer()) << button;
        EXPECT_FALSE(form->isBusy());
        moveNearCorner(control<QGroupBox>("Frame2"));
        EXPECT_FALSE(windowHasOwnPointer()) << "after " << button;
    }
    for (QWidget* plain : std::initializer_list<QWidget*>{form.get(), control<QGroupBox>("Frame5"),
                                                          control<QGroupBox>("Frame6"), text1(), text2()}) {
        moveOver(control<QPushButton>("PushButton7"));
        moveNearCorner(plain);
        EXPECT_FALSE(windowHasOwnPointer()) << plain->objectName().toStdString();
    }
}

// Over a disabled PushButton1 the pointer is Frame6's, which is the default. Once Option6 enables
// the button, the custom pointer shows again.
TEST_F(Form1PointerTest, OverTheDisabledFolderButtonItsFramesPointerApplies) {
    start();
    QTest::mouseClick(option(7), Qt::LeftButton);
    ASSERT_FALSE(control<QPushButton>("PushButton1")->isEnabled());
    moveOver(control<QPushButton>("PushButton7"));
    ASSERT_TRUE(windowHasOwnPointer());
    moveOver(control<QPushButton>("PushButton1"));
    EXPECT_FALSE(windowHasOwnPointer());

    QTest::mouseClick(option(6), Qt::LeftButton);
    moveOver(control<QPushButton>("PushButton1"));
    EXPECT_TRUE(windowHasOwnPointer());
}

TEST_F(Form1PointerTest, OptionButtonsLeaveThePointerAsItIs) {
    start();
    moveOver(control<QPushButton>("PushButton7"));
    moveOver(option(2));
    EXPECT_TRUE(windowHasOwnPointer());
}

TEST_F(Form1PointerTest, TheHourglassStaysWhileBusy) {
    start();
    // isBusy reads true once the wait cursor is on the window, so setting it stands for a running
    // task. Moves over a button and a frame must then keep the hourglass.
    form->setCursor(Qt::WaitCursor);
    ASSERT_TRUE(form->isBusy());
    moveOver(control<QPushButton>("PushButton8"));
    moveNearCorner(control<QGroupBox>("Frame5"));
    EXPECT_TRUE(form->isBusy());
    EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor);
}

} // namespace
} // namespace tessaline::test
