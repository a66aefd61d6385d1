// SPDX-License-Identifier: GPL-3.0-or-later
// "Load Sample/Example Files" and the recording of the sample list at start-up, on the real window
// with a program folder of the test's own.

#include "Form1Fixture.h"
#include "SampleFiles.h"
#include "Scramble.h"

#include <QTimer>

namespace tessaline::test {
namespace {

// Report sources are compared as whole texts, trailing space included. kFormLoad marks failures
// raised during start-up, and kPushButton5Click marks failures raised by the sample button.
const QString kFormLoad = QStringLiteral("in Quartzbay2021/08/31.Form1.Form_Load ");
const QString kPushButton5Click = QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton5_Click ");
// The tests below expect this question on every press of the button, even when no sample is found
// or added.
const QString kQuestion =
    QStringLiteral("Would you like this software to open the folder where these sample "
                   "files are stored (so that you can view them before working with them)?");

// Each test writes its sample files under programFolder before start(), because start-up records
// the sample list it finds at that moment.
class Form1SamplesTest : public Form1Test {
protected:
    QString samplesFolder() const { return SampleFolder(programFolder); }
    // A file in the program's Samples folder, as its full path.
    QString sample(const QString& name) const {
        // Creating the folder here lets the first sample also create the Samples folder. Tests
        // that need the folder empty or missing do not call this helper.
        QDir().mkpath(samplesFolder());
        const QString path = samplesFolder() + QDir::separator() + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        // Only the file's name matters to these tests; the content is a minimal CSV with CRLF line
        // ends.
        file.write("k,v\r\n1,2\r\n");
        return path;
    }

    // Presses "Load Sample/Example Files" and gives `answer` to its question.
    void loadSamples(MessageAnswer answer = MessageAnswer::No) {
        // The answer is queued before the click so the fake message box has a reply ready when the
        // button asks its question.
        fakes.messages.answers.push_back(answer);
        click("PushButton5");
    }
    QStringList listed() const { return list()->texts(); }
    // The window closed and started again on the same store and program folder, as the next run.
    void restart() {
        // Destroying the window ends the run, and clearing the shown boxes makes expectAskedOnce
        // count only the next run's boxes. The settings file and program folder are kept, so the
        // new window sees what the first run stored.
        form.reset();
        fakes.messages.shown.clear();
        start();
    }
    void expectAskedOnce() {
        // Exactly one box is expected. Its caption must be the window's application title, and it
        // must have Yes/No buttons and no icon.
        ASSERT_EQ(fakes.messages.shown.size(), 1u);
        const ShownMessage& asked = fakes.messages.shown.front();
        EXPECT_EQ(asked.text, kQuestion);
        EXPECT_EQ(asked.caption, form->applicationTitle());
        EXPECT_EQ(asked.buttons, MessageButtons::YesNo);
        EXPECT_EQ(asked.icon, MessageIcon::None);
    }
    // This reads the list back from the settings file through a fresh SettingsStore, so it checks
    // what was saved, not what the window holds.
    QStringList recorded() const { return RecordedSampleFiles(SettingsStore(settingsFile)); }
};

TEST_F(Form1SamplesTest, StartUpRecordsSilentlyAndLoadingAddsTheSamplesInListingOrder) {
    const QString c = sample(QStringLiteral("c.json"));
    const QString a = sample(QStringLiteral("a.csv"));
    const QString b = sample(QStringLiteral("B.txt"));
    start();
    EXPECT_EQ(recorded(), (QStringList{a, b, c}));
    // Start-up only records the list: no entry is added and no box is shown until the button is
    // pressed.
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(fakes.messages.shown.empty());

    loadSamples();
    EXPECT_EQ(listed(), (QStringList{a, b, c}));
    expectAskedOnce();
    // Answering No opens nothing in the shell.
    EXPECT_TRUE(fakes.shell.opened.empty());
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

TEST_F(Form1SamplesTest, LoadingTwiceAddsEachSampleOnceAndAsksTwice) {
    const QString a = sample(QStringLiteral("a.csv"));
    const QString b = sample(QStringLiteral("b.csv"));
    start();
    // An entry that differs from a sample only in letter case is another text: the sample joins it.
    const QString upperA = samplesFolder() + QDir::separator() + QStringLiteral("A.csv");
    list()->append(upperA);

    loadSamples();
    loadSamples();
    // The first load adds a and b after upperA. The second load finds both already present and
    // adds nothing, so the duplicate check is case-sensitive, yet the question is still asked each
    // time.
    EXPECT_EQ(listed(), (QStringList{upperA, a, b}));
    EXPECT_EQ(fakes.messages.texts(), (QStringList{kQuestion, kQuestion}));
}

TEST_F(Form1SamplesTest, TheRecordedListStaysAsItWasAtTheFirstStart) {
    const QString a = sample(QStringLiteral("a.csv"));
    const QString b = sample(QStringLiteral("b.csv"));
    const QString c = sample(QStringLiteral("c.csv"));
    start();
    // Removing b and adding d after the first start tests whether the second start records again.
    // It must not, because a list is already stored.
    ASSERT_TRUE(QFile::remove(b));
    sample(QStringLiteral("d.csv"));
    restart();

    loadSamples();
    // Loading follows the recorded list: d is missing because it was never recorded, and b is
    // skipped silently because its file no longer exists.
    EXPECT_EQ(listed(), (QStringList{a, c}));
    EXPECT_EQ(recorded(), (QStringList{a, b, c}));
    expectAskedOnce();
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

TEST_F(Form1SamplesTest, ASampleNameTheCodePageLacksIsSkippedOnLoading) {
    const QString a = sample(QStringLiteral("a.csv"));
    // A name holding a character outside the code page is dropped on loading without a report,
    // while a still loads.
    sample(QStringLiteral("\u03A9mega.csv"));
    start();
    loadSamples();
    EXPECT_EQ(listed(), QStringList{a});
    expectAskedOnce();
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

// The bool parameter selects whether the Samples folder exists but is empty (true) or does not
// exist at all (false).
class Form1NoSamplesTest : public Form1SamplesTest, public testing::WithParamInterface<bool> {};

TEST_P(Form1NoSamplesTest, LeaveTheListEmptyAndTheNextStartRecordsAgain) {
    const bool folderExists = GetParam();
    if (folderExists)
        QDir().mkpath(samplesFolder());
    start();
    // With no samples, the setting holds an empty text. This differs from the overflow test below,
    // where the key stays absent.
    EXPECT_EQ(stored(kSnapshotSetting.toString()), QString());
    loadSamples();
    EXPECT_EQ(list()->count(), 0);
    expectAskedOnce();

    const QString a = sample(QStringLiteral("a.csv"));
    // An empty stored list does not count as recorded, so this start records again and picks up
    // the sample made after the first run.
    restart();
    EXPECT_EQ(recorded(), QStringList{a});
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Folder, Form1NoSamplesTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& param) {
                             // Case names read "Empty" for an existing empty folder and "Missing"
                             // for no folder.
                             return std::string(param.param ? "Empty" : "Missing");
                         });

class Form1SampleFolderTest : public Form1SamplesTest, public testing::WithParamInterface<MessageAnswer> {};

TEST_P(Form1SampleFolderTest, YesOpensTheFolderAsAFileUrlAndNoDoesNothing) {
    // Characters that mean something in a URL or to a shell stay part of the folder's name.
    programFolder = QDir::toNativeSeparators(dir.path(QStringLiteral("prog #1 %41 'x';$(y)")));
    // The folder name holds '#', '%41', quotes, ';' and '$(…)'. It is set before start() so the
    // window and samplesFolder() both use it.
    QDir().mkpath(programFolder);
    sample(QStringLiteral("a.csv"));
    start();
    loadSamples(GetParam());
    expectAskedOnce();

    if (GetParam() == MessageAnswer::No) {
        EXPECT_TRUE(fakes.shell.opened.empty());
        return;
    }
    ASSERT_EQ(fakes.shell.opened.size(), 1u);
    const QUrl& opened = fakes.shell.opened.front();
    EXPECT_TRUE(opened.isLocalFile()) << opened.toString().toStdString();
    // The URL must convert back to exactly the Samples folder with a trailing separator. The '#'
    // must not become a fragment and '%41' must not be decoded, which the next two checks confirm.
    EXPECT_EQ(QDir::toNativeSeparators(opened.toLocalFile()), samplesFolder() + QDir::separator());
    EXPECT_TRUE(opened.query().isEmpty());
    EXPECT_TRUE(opened.fragment().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, Form1SampleFolderTest,
                         testing::Values(MessageAnswer::Yes, MessageAnswer::No),
                         [](const testing::TestParamInfo<MessageAnswer>& param) {
                             return std::string(param.param == MessageAnswer::Yes ? "Yes" : "No");
                         });

TEST_F(Form1SamplesTest, AListTooLongToRecordIsReportedTwiceAndStartUpGoesOn) {
    // Each path's length plus one separator is summed until the total passes kMaxScrambleLength,
    // so the joined list just overflows. For instance, with 250-character paths and a limit of
    // 1000, the loop stops after four files (1004 > 1000).
    const QString longName = QString(200, QLatin1Char('n'));
    qsizetype length = 0;
    for (int i = 0; length <= kMaxScrambleLength; ++i)
        length += sample(longName + QString::number(i)).size() + 1;

    start();
    ASSERT_EQ(fakes.reporter.reports.size(), 2u);
    // Recording fails at two steps, both from Form_Load with "Overflow", and start-up carries on
    // past them.
    EXPECT_EQ(fakes.reporter.steps(), (std::vector<int>{110, 130}));
    for (const auto& report : fakes.reporter.reports) {
        EXPECT_EQ(report.source, kFormLoad);
        EXPECT_EQ(report.description, QStringLiteral("Overflow"));
    }
    // "<absent>" is what stored() gives for a key that was never written, so nothing was saved.
    EXPECT_EQ(stored(kSnapshotSetting.toString()), QStringLiteral("<absent>"));
    // These checks show that the column setup and the Other text restore, which come after
    // recording, still ran.
    EXPECT_EQ(list()->columnCount(), 1) << "the steps after the recording ran";
    EXPECT_EQ(text2()->text(), QStringLiteral("|"));

    // With nothing stored, loading finds no sample and still asks.
    loadSamples();
    EXPECT_EQ(list()->count(), 0);
    expectAskedOnce();
}

TEST_F(Form1SamplesTest, AStoredListTooLongToReadIsReportedByTheButtonWithoutTheQuestion) {
    const QString a = sample(QStringLiteral("a.csv"));
    // A readable scrambled path followed by kMaxScrambleLength extra characters makes the stored
    // text too long to read back.
    store(kSnapshotSetting.toString(), ScrambleText(a, kSampleListKey) + QString(kMaxScrambleLength, u'x'));
    start();
    loadSamples();
    EXPECT_EQ(list()->count(), 0);
    // The read fails before the question is asked: no box appears, and there is one report from
    // PushButton5_Click at step 100.
    EXPECT_TRUE(fakes.messages.shown.empty());
    ASSERT_EQ(fakes.reporter.reports.size(), 1u);
    EXPECT_EQ(fakes.reporter.reports[0].source, kPushButton5Click);
    EXPECT_EQ(fakes.reporter.reports[0].step, 100);
    EXPECT_EQ(fakes.reporter.reports[0].description, QStringLiteral("Overflow"));
}

TEST_F(Form1SamplesTest, PendingEventsRunWhileTheListIsRecordedAndWhileItIsRead) {
    sample(QStringLiteral("a.csv"));
    bool ran = false;
    // A zero-delay timer fires only when events are processed, so ran turns true only if something
    // runs the event loop.
    QTimer::singleShot(0, [&] { ran = true; });
    // The window is built directly rather than through start(), so nothing but its own
    // construction can process the timer.
    form = std::make_unique<Form1>(fakes.seams(settingsFile, programFolder));
    EXPECT_TRUE(ran) << "recording at start-up let the event run";

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ran = false;
    bool ranBeforeTheQuestion = false;
    // The callback captures ran at the moment the question appears. This proves the event ran
    // while the list was being read, before the question was asked.
    fakes.messages.onShow = [&](const ShownMessage&) { ranBeforeTheQuestion = ran; };
    QTimer::singleShot(0, [&] { ran = true; });
    loadSamples();
    EXPECT_TRUE(ranBeforeTheQuestion) << "reading the list let the event run";
}

} // namespace
} // namespace tessaline::test
