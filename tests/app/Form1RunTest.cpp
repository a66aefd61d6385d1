// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConvertCommand.h"
#include "FileConversion.h"
#include "Form1Fixture.h"
#include "support/Compressed.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <QTimer>

#include <cstdio>

namespace tessaline::test {
namespace {

// Source text that every report raised from the Start click carries. The failure tests compare
// each report's `source` with it.
const QString kPushButton7Click = QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton7_Click ");
// Two-row CSV with CRLF line ends; the default input for most tests.
const QByteArray kPlain = "name,size\r\nalpha,1\r\nbeta,2\r\n";
// UTF-8 input with LF line ends, against the CRLF ends of `kPlain`, so the three-file test mixes
// line-end styles as well as encodings.
const QByteArray kUtf8 = "\xEF\xBB\xBFword,meaning\nk\xC3\xB6nig,king\n";
// Encodes `text` as UTF-16 little-endian. The WriteBom flag makes the encoder put a byte order
// mark before the first character.
QByteArray utf16WithMark(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}
// Built once, at static initialisation, from the helper above. CRLF-ended like `kPlain`, but in
// UTF-16.
const QByteArray kUtf16 = utf16WithMark(QStringLiteral("c,d\r\n\u03A9,2\r\n"));

// What the window saw at each of its half-second pauses.
struct Pause {
    // Progress bar percent at the moment of the pause. With n files, the pause before file i reads
    // i / n * 100.
    double percent;
    QString caption;
    // `form->isBusy()` at the pause. It is true for every pause of a run.
    bool busy;
};

// Window tests that press Start. Each pause of the window's run is recorded, and a test can act
// inside the run through `duringPause`.
class Form1RunTest : public Form1Test {
protected:
    // Creates the default result folder up front, so a run fails on the folder only when a test
    // points `text1()` elsewhere.
    Form1RunTest() { QDir().mkpath(outFolder); }

    // Writes `bytes` under `in/` in the temporary folder. The path comes back with native
    // separators, in the form the list holds entries.
    QString input(const QString& name, const QByteArray& bytes) {
        return QDir::toNativeSeparators(dir.write(QStringLiteral("in/") + name, bytes));
    }
    QString output(const QString& name) const { return QDir(outFolder).filePath(name); }

    // Starts the window with results going to `outFolder` and `paths` in the list.
    void startWith(const QStringList& paths) {
        // `start()` comes first. `text1()`, `list()` and the progress bar are used only after it.
        start();
        // The folder text ends with a separator, the form in which a chosen folder is shown.
        text1()->setText(outFolder + QDir::separator());
        for (const QString& path : paths)
            list()->append(path);
        // Each time the run lets the window's events run, the bar and busy state are recorded.
        // Then `duringPause` gets the 1-based count of pauses so far. The tests see one pause per
        // file, taken as that file starts.
        fakes.clock.onProcessEvents = [this] {
            pauses.push_back({progressBar()->percent(), progressBar()->caption(), form->isBusy()});
            if (duringPause)
                duringPause(int(pauses.size()));
        };
    }
    // PushButton7 is the Start button that the tests drive.
    void run() { click("PushButton7"); }

    // The bytes that converting `path` in `format` (a delimiter: the classic layout) on its own gives.
    QByteArray convertedAlone(const QString& path, const RecordFormat& format) {
        const QString folder = dir.path(QStringLiteral("expected"));
        QDir().mkpath(folder);
        RecordingReporter reporter;
        ReportingProcedure proc(reporter, QStringLiteral("expected "));
        // A ledger of its own, so results the window's run recorded do not affect this conversion.
        RunLedger ledger;
        const QString extension = ResultExtension(format.output);
        ConvertFile(proc, path, {OutputChoice::Kind::Folder, folder, extension}, format, ledger);
        EXPECT_TRUE(reporter.reports.empty());
        return TempDir::read(QDir(folder).filePath(QFileInfo(path).completeBaseName() + extension));
    }

    // `dir` belongs to the base fixture, so it exists before this member initialiser runs.
    QString outFolder = QDir::toNativeSeparators(dir.path(QStringLiteral("out")));
    // Never cleared between runs. A second `run()` in one test appends to the pauses of the first.
    std::vector<Pause> pauses;
    // Empty unless a test sets it; the pause hook checks it before each call.
    std::function<void(int)> duringPause;
};

TEST_F(Form1RunTest, ThreeFilesGiveTheBytesOfTessalineConvert) {
    const QStringList inputs = {input(QStringLiteral("plain.csv"), kPlain),
                                input(QStringLiteral("utf8.csv"), kUtf8),
                                input(QStringLiteral("utf16.csv"), kUtf16)};
    startWith(inputs);
    run();

    // One pause per file, before each file's share begins.
    ASSERT_EQ(pauses.size(), 3u);
    const char* names[] = {"plain.csv", "utf8.csv", "utf16.csv"};
    for (int i = 0; i < 3; ++i) {
        // Pause i reads i / 3 * 100: 0, then 33.33…, then 66.66….
        EXPECT_DOUBLE_EQ(pauses[i].percent, i / 3.0 * 100) << "where the file's share begins, " << i;
        EXPECT_EQ(pauses[i].caption, QStringLiteral("Processing: ") + QLatin1String(names[i]));
        EXPECT_TRUE(pauses[i].busy);
    }
    // After the run the bar is reset to zero and its caption to the idle text.
    EXPECT_EQ(progressBar()->percent(), 0.0);
    EXPECT_EQ(progressBar()->caption(), QStringLiteral("Progress Bar"));
    EXPECT_FALSE(form->isBusy());
    EXPECT_TRUE(fakes.reporter.reports.empty());
    ASSERT_EQ(fakes.messages.shown.size(), 1u);
    EXPECT_EQ(fakes.messages.shown[0].text, QStringLiteral("Done."));
    EXPECT_EQ(fakes.messages.shown[0].caption, QStringLiteral("Tessaline"));
    EXPECT_EQ(fakes.messages.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(list()->count(), 3) << "the list keeps its entries";

    const QString cliFolder = dir.path(QStringLiteral("cli"));
    QDir().mkpath(cliFolder);
    // The command-line tool writes both its output and its errors to one temporary file, which is
    // only closed afterwards.
    std::FILE* sink = std::tmpfile();
    // The same three inputs go through the command-line tool in the layout format, quietly, into a
    // folder of its own. The window's results must match it byte for byte.
    ASSERT_EQ(RunConvertCommand(QStringList{QStringLiteral("tessaline-convert"), QStringLiteral("--format"),
                                            QStringLiteral("layout"), QStringLiteral("-q"),
                                            QStringLiteral("-o"), cliFolder} +
                                    inputs,
                                sink, sink),
              kExitOk);
    std::fclose(sink);
    for (const char* json : {"plain.json", "utf8.json", "utf16.json"}) {
        const QByteArray window = TempDir::read(output(QLatin1String(json)));
        // Rules out the case where both reads fail alike and compare equal.
        EXPECT_NE(window, QByteArray("<missing>")) << json;
        EXPECT_EQ(Escaped(window), Escaped(TempDir::read(QDir(cliFolder).filePath(QLatin1String(json)))))
            << json;
    }
}

struct DelimiterCase {
    // Number of the Option1 to Option5 button stored as selected. With 0, each is stored as false.
    int option; // 0: none selected
    // Delimiter the expected result is converted with. For option 0 it is the empty string.
    const char* delimiter;
};

// Gives each parameter a readable name in test output, such as `Option3`.
void PrintTo(const DelimiterCase& c, std::ostream* os) {
    *os << "Option" << c.option;
}

class Form1DelimiterTest : public Form1RunTest, public testing::WithParamInterface<DelimiterCase> {};

TEST_P(Form1DelimiterTest, TheSelectedOptionGivesTheDelimiter) {
    const QString delimiter = QString::fromUtf8(GetParam().delimiter);
    // The second row also holds the other delimiter characters and a leading space, so only the
    // chosen delimiter may split it. For ";" the bytes are `a;b;c\r\n1; 2;,;\t3\r\n`.
    const QByteArray content = QStringLiteral("a%1b%1c\r\n1%1 2%1,;\t3\r\n").arg(delimiter).toUtf8();
    const QString path = input(QStringLiteral("data.csv"), content);
    // Text that Option5 uses as its delimiter; its case expects " :: ".
    store(QStringLiteral("Other"), QStringLiteral(" :: "));
    // Only the case's own option is stored as true. For option 0 none is.
    for (int n = 1; n <= 5; ++n)
        store(QStringLiteral("Option%1").arg(n), BooleanSettingText(n == GetParam().option));
    startWith({path});
    run();
    EXPECT_TRUE(fakes.reporter.reports.empty());
    EXPECT_EQ(Escaped(TempDir::read(output(QStringLiteral("data.json")))),
              Escaped(convertedAlone(path, delimiter)));
}

INSTANTIATE_TEST_SUITE_P(Options, Form1DelimiterTest,
                         testing::Values(DelimiterCase{1, ","}, DelimiterCase{2, ", "}, DelimiterCase{3, ";"},
                                         DelimiterCase{4, "\t"}, DelimiterCase{5, " :: "},
                                         DelimiterCase{0, ""}));

TEST_F(Form1RunTest, AnEmptyListSaysSoAndTouchesNothing) {
    // An empty list: Start must neither pause nor change the bar.
    startWith({});
    // A non-zero value that no step of the rejected runs may reset.
    progressBar()->setPercent(42);
    run();
    // Pressed twice, to show that each press gives its own message and none is swallowed.
    run();
    EXPECT_EQ(fakes.messages.texts(), QStringList(2, QStringLiteral("No files added.")));
    EXPECT_EQ(fakes.messages.shown[0].caption, QStringLiteral("Tessaline"));
    EXPECT_EQ(progressBar()->percent(), 42.0);
    EXPECT_EQ(progressBar()->caption(), QStringLiteral("Progress Bar"));
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

TEST_F(Form1RunTest, AMissingOutputFolderStopsTheRunUnlessResultsGoBesideTheOriginals) {
    const QString path = input(QStringLiteral("data.csv"), kPlain);
    // An empty folder text, a folder that does not exist, and the path of an existing input file,
    // which is not a folder. Each one is rejected before any pause.
    for (const QString& folder : {QString(), dir.path(QStringLiteral("no/such")), path}) {
        fakes.messages.shown.clear();
        startWith({path});
        text1()->setText(folder);
        run();
        EXPECT_EQ(fakes.messages.texts(),
                  QStringList{QStringLiteral("Folder does not exist. Please select another "
                                             "folder.")})
            << folder.toStdString();
        EXPECT_TRUE(pauses.empty());
        EXPECT_EQ(progressBar()->caption(), QStringLiteral("Progress Bar"));
    }
    // None of the rejected runs wrote a result beside the input.
    EXPECT_FALSE(QFileInfo::exists(dir.path(QStringLiteral("in/data.json"))));

    fakes.messages.shown.clear();
    // Option7 puts results beside the originals. The rejected folder text from the last pass is
    // still set and is ignored.
    QTest::mouseClick(option(7), Qt::LeftButton);
    run();
    EXPECT_EQ(fakes.messages.texts(), QStringList{QStringLiteral("Done.")});
    EXPECT_EQ(TempDir::read(dir.path(QStringLiteral("in/data.json"))),
              convertedAlone(path, QStringLiteral(",")));
}

TEST_F(Form1RunTest, AMissingInputIsReportedAndTheOthersAreConverted) {
    const QString first = input(QStringLiteral("first.csv"), kPlain);
    const QString missing = QDir::toNativeSeparators(dir.path(QStringLiteral("in/missing.csv")));
    const QString last = input(QStringLiteral("last.csv"), kUtf8);
    startWith({first, missing, last});
    run();
    // The missing entry gives exactly one report, at step 170. The run goes on to the last file
    // and still ends with "Done.".
    ASSERT_EQ(fakes.reporter.steps(), std::vector<int>{170});
    EXPECT_EQ(fakes.reporter.reports[0].source, kPushButton7Click);
    EXPECT_FALSE(fakes.reporter.reports[0].description.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(output(QStringLiteral("missing.json"))));
    EXPECT_EQ(TempDir::read(output(QStringLiteral("first.json"))),
              convertedAlone(first, QStringLiteral(",")));
    EXPECT_EQ(TempDir::read(output(QStringLiteral("last.json"))), convertedAlone(last, QStringLiteral(",")));
    EXPECT_EQ(fakes.messages.texts(), QStringList{QStringLiteral("Done.")});
}

TEST_F(Form1RunTest, NoInputAndNoEarlierResultOfTheRunIsOverwritten) {
    // Two inputs of one name into one folder, and an input that is itself a result's name when
    // results go beside the originals.
    const QString first = input(QStringLiteral("a/data.csv"), kPlain);
    // Same file name as `first`, in another folder. Both results would be `out/data.json`.
    const QString second = input(QStringLiteral("b/data.csv"), kUtf8);
    startWith({first, second});
    run();
    // The second input is refused with a "File exists" report at step 168. The first result keeps
    // its bytes.
    ASSERT_EQ(fakes.reporter.steps(), std::vector<int>{168});
    EXPECT_TRUE(fakes.reporter.reports[0].description.startsWith(QStringLiteral("File exists")));
    EXPECT_EQ(TempDir::read(output(QStringLiteral("data.json"))), convertedAlone(first, QStringLiteral(",")));

    // An input already named as its own result when results go beside the originals.
    const QString json = input(QStringLiteral("c/kept.json"), kPlain);
    fakes.reporter.reports.clear();
    list()->append(json);
    option(7)->click();
    // With Option7, a/data.json and b/data.json are new. Only `c/kept.json` would overwrite its
    // input, so it gives the single report and stays as written.
    run();
    EXPECT_EQ(TempDir::read(json), kPlain);
    EXPECT_EQ(fakes.reporter.steps(), std::vector<int>{168});
}

TEST_F(Form1RunTest, StartDuringARunDoesNothing) {
    const QStringList inputs = {input(QStringLiteral("a.csv"), kPlain),
                                input(QStringLiteral("b.csv"), kPlain)};
    startWith(inputs);
    // Start is pressed again at the first pause, inside the running run.
    duringPause = [this](int pause) {
        if (pause == 1)
            run();
    };
    run();
    // Still one pause per file and one "Done.": the nested press started nothing.
    EXPECT_EQ(pauses.size(), 2u);
    EXPECT_EQ(fakes.messages.texts(), QStringList{QStringLiteral("Done.")});
    EXPECT_TRUE(fakes.reporter.reports.empty());

    // Once the run is over, Start works again.
    run();
    // Two more pauses are appended to the first run's two, since `pauses` is never cleared.
    EXPECT_EQ(pauses.size(), 4u);
}

TEST_F(Form1RunTest, ChangesDuringARunApplyAsTheRunReadsThem) {
    const QStringList inputs = {input(QStringLiteral("a.csv"), kPlain),
                                input(QStringLiteral("b.csv"), kPlain)};
    const QString added = input(QStringLiteral("added.csv"), kPlain);
    const QString elsewhere = QDir::toNativeSeparators(dir.path(QStringLiteral("elsewhere")));
    QDir().mkpath(elsewhere);
    startWith(inputs);
    duringPause = [&](int pause) {
        if (pause != 1)
            return;
        // The pause after it reads 1 / 3, so the run re-counts the list before each file. The
        // added entry still gets no result.
        list()->append(added);                           // counted, not converted
        // Option3 would use ";", yet both results match the comma conversion. The delimiter is
        // read once, at the start.
        QTest::mouseClick(option(3), Qt::LeftButton);    // the delimiter stays as chosen
        // Both results land in `elsewhere` and none in the default folder. The folder is read
        // after the pause, as each file starts.
        text1()->setText(elsewhere + QDir::separator()); // applies from this file on
    };
    run();
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_DOUBLE_EQ(pauses[0].percent, 0.0);
    // One third, because the total now counts the added entry: three entries, not two.
    EXPECT_DOUBLE_EQ(pauses[1].percent, 1 / 3.0 * 100);
    EXPECT_EQ(TempDir::read(QDir(elsewhere).filePath(QStringLiteral("a.json"))),
              convertedAlone(inputs[0], QStringLiteral(",")));
    EXPECT_EQ(TempDir::read(QDir(elsewhere).filePath(QStringLiteral("b.json"))),
              convertedAlone(inputs[1], QStringLiteral(",")));
    EXPECT_FALSE(QFileInfo::exists(QDir(elsewhere).filePath(QStringLiteral("added.json"))));
    EXPECT_FALSE(QFileInfo::exists(output(QStringLiteral("a.json"))));
}

TEST_F(Form1RunTest, AnEntryThatVanishesMidRunWritesNothingForItsPass) {
    const QStringList inputs = {input(QStringLiteral("a.csv"), kPlain), input(QStringLiteral("b.csv"), kUtf8),
                                input(QStringLiteral("c.csv"), kPlain)};
    startWith(inputs);
    // The list is emptied at the first pause.
    duringPause = [this](int pause) {
        if (pause == 1)
            list()->clear();
    };
    run();
    // `a.json` is still written, so the first entry was taken before its pause. Each of the two
    // later passes finds no entry and reports at step 136.
    EXPECT_EQ(fakes.reporter.steps(), (std::vector<int>{136, 136}));
    EXPECT_EQ(fakes.reporter.reports[0].description, QStringLiteral("Index out of bounds"));
    EXPECT_TRUE(QFileInfo::exists(output(QStringLiteral("a.json"))));
    EXPECT_FALSE(QFileInfo::exists(output(QStringLiteral("b.json"))));
    EXPECT_FALSE(QFileInfo::exists(output(QStringLiteral("c.json"))));
    EXPECT_EQ(fakes.messages.texts(), QStringList{QStringLiteral("Done.")});
    // After the failed passes the run still ends and leaves the window idle.
    EXPECT_FALSE(form->isBusy());
}

TEST_F(Form1RunTest, ClosingTheWindowDuringARunEndsTheProcess) {
    startWith({input(QStringLiteral("a.csv"), kPlain), input(QStringLiteral("b.csv"), kPlain)});
    // Closing at the first pause ends the process through the fake, and only once.
    duringPause = [this](int pause) {
        if (pause == 1)
            form->close();
    };
    run();
    EXPECT_EQ(fakes.processEnd.endings, 1);
}

// Rows enough that converting them keeps the worker busy while the window's loop turns many times.
QByteArray LargeCsv() {
    const QByteArray header = "id,name,amount,note\r\n";
    const QByteArray row = "12345,Somebody Something,1234.56,a note that makes the row a little longer\r\n";
    constexpr int kRows = 150000;
    QByteArray bytes;
    // Reserves the final size once, so the loop's appends do not reallocate.
    bytes.reserve(header.size() + row.size() * kRows);
    bytes += header;
    for (int i = 0; i < kRows; ++i)
        bytes += row;
    return bytes;
}

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
public:
    // Watches `watched` from construction on. The filter must not outlive that object.
    EventCounter(QObject* watched, QEvent::Type type) : m_type(type) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++count;
        // Returning false lets the event reach its target, so counting does not change what the
        // window does.
        return false;
    }
    int count = 0;

private:
    QEvent::Type m_type;
};

TEST_F(Form1RunTest, TheWindowAnswersWhileALargeFileConverts) {
    const QString big = input(QStringLiteral("big.csv"), LargeCsv());
    startWith({big});
    // Selects the only entry, so the Delete key below aims at it.
    list()->selectPosition(1);
    const EventCounter paints(progressBar(), QEvent::Paint);
    // A timer of the window's. The pause lets events run once, so from its third tick on it ticks
    // while the file converts: it asks for a repaint, and once one came, acts as a user would.
    auto* ticker = new QTimer(form.get());
    int ticks = 0;
    int paintsWhenAsked = 0;
    bool actedWhileConverting = false;
    // At tick 3, a repaint is asked for. A later tick that sees a new paint shows that the window
    // painted during the conversion. That tick then acts, once.
    QObject::connect(ticker, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 3) {
            paintsWhenAsked = paints.count;
            progressBar()->update();
        } else if (ticks > 3 && paints.count > paintsWhenAsked) {
            ticker->stop();
            actedWhileConverting = true;
            EXPECT_TRUE(form->isBusy());
            run();                                   // a second run does not start
            // The entry stays: the list count is still 1 afterwards.
            QTest::keyClick(list(), Qt::Key_Delete); // nor is the entry removed while busy
            form->close();                           // ends the process at once
        }
    });
    // A zero interval makes the ticker fire each time the window's loop is idle. The single file
    // gives a single pause.
    duringPause = [&](int) { ticker->start(0); };
    run();

    EXPECT_TRUE(actedWhileConverting) << ticks << " ticks";
    EXPECT_EQ(fakes.processEnd.endings, 1);
    EXPECT_EQ(pauses.size(), 1u);
    EXPECT_EQ(list()->count(), 1);
    // The fake end lets the run go on: the file lands as it would have without the window's events.
    EXPECT_EQ(fakes.messages.texts(), QStringList{QStringLiteral("Done.")});
    EXPECT_TRUE(fakes.reporter.reports.empty());
    // A plain boolean check, so a mismatch does not print megabytes of both values.
    EXPECT_TRUE(TempDir::read(output(QStringLiteral("big.json"))) ==
                convertedAlone(big, QStringLiteral(",")));
}

TEST_F(Form1RunTest, WithNoOutputOptionTheResultGoesToTheWorkingFolder) {
    const QString path = input(QStringLiteral("data.csv"), kPlain);
    // With Option6 false, results are written to the process's working folder.
    store(QStringLiteral("Option6"), QStringLiteral("False"));
    const QString working = dir.path(QStringLiteral("working"));
    QDir().mkpath(working);
    const QString previous = QDir::currentPath();
    // The working folder is restored right after the run, before any result is checked.
    ASSERT_TRUE(QDir::setCurrent(working));
    startWith({path});
    run();
    QDir::setCurrent(previous);
    EXPECT_EQ(TempDir::read(QDir(working).filePath(QStringLiteral("data.json"))),
              convertedAlone(path, QStringLiteral(",")));
}

// The output format and quoting, chosen in the frame "Output Format" or stored by an earlier run.

// Quoted fields that hold the delimiter, a doubled quote and a line break, in each encoding.
const QByteArray kQuotedPlain =
    "name,note\r\n\"Marsh, Eleanor\",\"say \"\"hi\"\"\"\r\nplain,\"two\r\nlines\"\r\n";
// A quoted header field and a quoted field holding the delimiter, after a leading mark with LF
// line ends.
const QByteArray kQuotedUtf8 = "\xEF\xBB\xBF\"word\",meaning\n\"k\xC3\xB6nig, der\",king\n";
// The quoted-comma case again, in UTF-16 with CRLF ends.
const QByteArray kQuotedUtf16 = utf16WithMark(QStringLiteral("c,d\r\n\"\u03A9,1\",2\r\n"));

// Indexed by `int(OutputFormat)`, in the order Layout, Json, JsonLines. The stored `Format`
// setting uses these names.
const char* const kFormatNames[] = {"Layout", "Json", "JsonLines"};
// Format radio buttons, indexed like `kFormatNames`.
const char* const kFormatOptions[] = {"Option8", "Option9", "Option10"};

struct FormatChoice {
    OutputFormat output;
    bool quoted;
    // Either the clicks are made after the window starts, or both settings are stored before it
    // starts.
    bool byClicks; // else stored before the window starts
};

class Form1FormatRunTest : public Form1RunTest, public testing::WithParamInterface<FormatChoice> {};

TEST_P(Form1FormatRunTest, ResultsAreWhatConvertFileGivesInTheChosenFormat) {
    const FormatChoice& choice = GetParam();
    const QStringList inputs = {input(QStringLiteral("plain.csv"), kQuotedPlain),
                                input(QStringLiteral("utf8.csv"), kQuotedUtf8),
                                input(QStringLiteral("utf16.csv"), kQuotedUtf16)};
    const QString formatName = QLatin1String(kFormatNames[int(choice.output)]);
    if (!choice.byClicks) {
        store(QStringLiteral("Format"), formatName);
        store(QStringLiteral("Quoted"), BooleanSettingText(choice.quoted));
    }
    startWith(inputs);
    if (choice.byClicks) {
        QTest::mouseClick(control<QRadioButton>(kFormatOptions[int(choice.output)]), Qt::LeftButton);
        // Unquoted by clicks: ticked and cleared again.
        for (int clicks = choice.quoted ? 1 : 2; clicks > 0; --clicks)
            QTest::mouseClick(control<QCheckBox>("Check1"), Qt::LeftButton);
    }
    run();
    EXPECT_TRUE(fakes.reporter.reports.empty());
    EXPECT_EQ(fakes.messages.texts(), QStringList{QStringLiteral("Done.")});

    // The window's delimiter here is the comma, so the reference uses a comma with the chosen
    // format and quoting.
    const RecordFormat format(QStringLiteral(","), choice.output, choice.quoted);
    const QString extension =
        choice.output == OutputFormat::JsonLines ? QStringLiteral(".jsonl") : QStringLiteral(".json");
    // Sorted by name, "utf16" comes before "utf8" since '1' < '8'. No other file may have been
    // written.
    QStringList written = QDir(outFolder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{QStringLiteral("plain") + extension, QStringLiteral("utf16") + extension,
                                    QStringLiteral("utf8") + extension}));
    for (const QString& path : inputs) {
        const QString name = QFileInfo(path).completeBaseName() + extension;
        const QByteArray result = TempDir::read(output(name));
        EXPECT_EQ(Escaped(result), Escaped(convertedAlone(path, format))) << name.toStdString();
        // Standard JSON as a whole, JSON Lines line by line.
        QList<QByteArray> documents = {result};
        if (choice.output == OutputFormat::JsonLines) {
            // Splitting on '\n' leaves an empty last piece when every line ends with a line feed.
            // That piece is removed and checked.
            documents = result.split('\n');
            EXPECT_TRUE(documents.takeLast().isEmpty()) << "every line ends";
        }
        for (const QByteArray& document : std::as_const(documents)) {
            // The layout is not JSON, so nothing is parsed for it.
            if (choice.output == OutputFormat::Layout)
                break;
            QJsonParseError error{};
            QJsonDocument::fromJson(document, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError)
                << name.toStdString() << ": " << document.constData();
        }
    }
    // When quoted, the first record of `plain` keeps its comma inside the name. Its doubled quotes
    // become single quotes in the note.
    if (choice.quoted && choice.output != OutputFormat::Layout) {
        const QByteArray plain = TempDir::read(output(QStringLiteral("plain") + extension));
        const QJsonObject first = choice.output == OutputFormat::Json
                                      ? QJsonDocument::fromJson(plain).array().first().toObject()
                                      : QJsonDocument::fromJson(plain.split('\n').first()).object();
        EXPECT_EQ(first.value(QStringLiteral("name")).toString(), QStringLiteral("Marsh, Eleanor"));
        EXPECT_EQ(first.value(QStringLiteral("note")).toString(), QStringLiteral("say \"hi\""));
    }
    // Both ways of choosing leave the choice in the store.
    EXPECT_EQ(stored(QStringLiteral("Format")), formatName);
    EXPECT_EQ(stored(QStringLiteral("Quoted")), BooleanSettingText(choice.quoted));
}

// Every format, quoted or not, by clicks or from the store.
std::vector<FormatChoice> EveryFormatChoice() {
    std::vector<FormatChoice> choices;
    for (const OutputFormat output : {OutputFormat::Layout, OutputFormat::Json, OutputFormat::JsonLines}) {
        for (const bool quoted : {false, true}) {
            for (const bool byClicks : {false, true})
                choices.push_back({output, quoted, byClicks});
        }
    }
    return choices;
}

// For example, Json, quoted, by clicks gives `JsonQuotedByClicks`.
std::string FormatChoiceName(const FormatChoice& c) {
    return std::string(kFormatNames[int(c.output)]) + (c.quoted ? "Quoted" : "Plain") +
           (c.byClicks ? "ByClicks" : "Stored");
}

void PrintTo(const FormatChoice& c, std::ostream* os) {
    *os << FormatChoiceName(c);
}

// The generator gives each case that readable name instead of an index.
INSTANTIATE_TEST_SUITE_P(Choices, Form1FormatRunTest, testing::ValuesIn(EveryFormatChoice()),
                         [](const testing::TestParamInfo<FormatChoice>& param) {
                             return FormatChoiceName(param.param);
                         });

TEST_F(Form1RunTest, AnUnclosedQuoteFailsThatFileAtTheRead) {
    store(QStringLiteral("Format"), QStringLiteral("Json"));
    store(QStringLiteral("Quoted"), QStringLiteral("True"));
    const QString first = input(QStringLiteral("first.csv"), kQuotedPlain);
    const QString open = input(QStringLiteral("open.csv"), "a,b\r\n1,2\r\n\"3,4\r\n5,6\r\n");
    const QString last = input(QStringLiteral("last.csv"), kQuotedUtf8);
    startWith({first, open, last});
    run();
    // One report, at the same step 170 as a missing input. The files before and after it still
    // convert.
    ASSERT_EQ(fakes.reporter.steps(), std::vector<int>{170});
    EXPECT_EQ(fakes.reporter.reports[0].source, kPushButton7Click);
    EXPECT_EQ(fakes.reporter.reports[0].description, QStringLiteral("line 3: unclosed quote"));
    EXPECT_FALSE(QFileInfo::exists(output(QStringLiteral("open.json"))));
    const RecordFormat format(QStringLiteral(","), OutputFormat::Json, true);
    EXPECT_EQ(TempDir::read(output(QStringLiteral("first.json"))), convertedAlone(first, format));
    EXPECT_EQ(TempDir::read(output(QStringLiteral("last.json"))), convertedAlone(last, format));
    EXPECT_EQ(fakes.messages.texts(), QStringList{QStringLiteral("Done.")});
}

TEST_F(Form1RunTest, NumbersAndTrueFalseAreJsonValuesWhenTickedAndTheLayoutStaysAsItWas) {
    store(QStringLiteral("Format"), QStringLiteral("JsonLines"));
    const QString path = input(QStringLiteral("typed.csv"), "n,s,b\r\n-1.5e3,0050,true\r\n");
    startWith({path});
    // Check2 makes numbers and true or false into JSON values.
    QTest::mouseClick(control<QCheckBox>("Check2"), Qt::LeftButton);
    run();
    // `-1.5e3` is written as it stands and `true` as a JSON boolean. `0050` stays a string, so a
    // leading zero keeps a value textual.
    EXPECT_EQ(TempDir::read(output(QStringLiteral("typed.jsonl"))),
              "{\"n\":-1.5e3,\"s\":\"0050\",\"b\":true}\n");

    // Option8 is the layout. Switching to it leaves Check2 ticked, yet the layout result equals
    // the comma conversion.
    QTest::mouseClick(option(8), Qt::LeftButton);
    EXPECT_TRUE(control<QCheckBox>("Check2")->isChecked());
    run();
    EXPECT_EQ(TempDir::read(output(QStringLiteral("typed.json"))), convertedAlone(path, QStringLiteral(",")));
    EXPECT_TRUE(fakes.reporter.reports.empty());
}

TEST_F(Form1RunTest, TheFormatStaysAsChosenWhenTheRunStarted) {
    const QStringList inputs = {input(QStringLiteral("a.csv"), kQuotedPlain),
                                input(QStringLiteral("b.csv"), kQuotedPlain)};
    startWith(inputs);
    // At the first pause, JSON Lines and quoting are chosen.
    duringPause = [this](int pause) {
        if (pause != 1)
            return;
        QTest::mouseClick(option(10), Qt::LeftButton);
        QTest::mouseClick(control<QCheckBox>("Check1"), Qt::LeftButton);
    };
    run();
    // Both results are `.json`, in the unquoted form: the format was taken when the run started.
    EXPECT_EQ(QDir(outFolder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("a.json"), QStringLiteral("b.json")}));
    EXPECT_EQ(TempDir::read(output(QStringLiteral("b.json"))),
              convertedAlone(inputs[1], QStringLiteral(",")));
    // The change reaches the store at once, though the running run ignores it.
    EXPECT_EQ(stored(QStringLiteral("Format")), QStringLiteral("JsonLines")) << "stored at once all the same";
    EXPECT_EQ(stored(QStringLiteral("Quoted")), QStringLiteral("True"));

    run();
    EXPECT_TRUE(QFileInfo::exists(output(QStringLiteral("b.jsonl")))) << "the next run takes it";
}

// A compressed file chosen in the open dialog, which offers such files under a filter of their own,
// converts as its plain form does, into a result named without the compression suffix.
TEST_F(Form1RunTest, ACompressedFileAddedThroughTheDialogConverts) {
    const QString plain = input(QStringLiteral("data.csv"), kPlain);
    const QString packed = input(QStringLiteral("packed.csv.zst"), Compressed(Compression::Zstd, kPlain));
    startWith({});
    // The fake dialog answers with the compressed file.
    fakes.openFileDialog.answers = {packed};
    click("PushButton8");
    ASSERT_EQ(fakes.openFileDialog.requests.size(), 1u);
    // The dialog is asked once, with the compressed filter as its one extra filter.
    EXPECT_EQ(fakes.openFileDialog.requests[0].moreFilters,
              QStringList{QStringLiteral("Compressed CSV (*.csv.gz *.csv.zst *.csv.bz2 *.csv.xz)")});
    ASSERT_EQ(list()->count(), 1);
    run();
    EXPECT_TRUE(fakes.reporter.reports.empty());
    EXPECT_EQ(fakes.messages.texts(), QStringList{QStringLiteral("Done.")});
    // The result drops the compression suffix, so it is `packed.json`, not `packed.csv.json`. Its
    // bytes equal the conversion of the plain file.
    EXPECT_EQ(TempDir::read(output(QStringLiteral("packed.json"))),
              convertedAlone(plain, QStringLiteral(",")));
}

// While a file converts, the bar moves through that file's share of the run as its bytes are read,
// never back, with the file's name shown all along.
TEST_F(Form1RunTest, TheBarMovesOnWithinALargeFile) {
    const QString small = input(QStringLiteral("small.csv"), kPlain);
    const QString big = input(QStringLiteral("big.csv"), LargeCsv());
    startWith({small, big});
    // The window's own timer refreshes the bar from the reading's progress.
    auto* timer = control<QTimer>("Timer1");
    EXPECT_LE(timer->interval(), 250) << "four times a second or more";
    // Here it ticks whenever the window's events run, so it sees the reading between any two reads.
    timer->setInterval(0);
    struct Shown {
        double percent;
        QString caption;
    };
    std::vector<Shown> shown;
    // Records every value the bar shows, with its caption at that moment.
    QObject::connect(progressBar(), &QProgressBar::valueChanged, form.get(), [&] {
        shown.push_back({progressBar()->percent(), progressBar()->caption()});
    });
    run();
    EXPECT_TRUE(fakes.reporter.reports.empty());
    ASSERT_EQ(pauses.size(), 2u);
    // Two files, so the second file's share begins at 50.
    EXPECT_DOUBLE_EQ(pauses[1].percent, 50.0);

    ASSERT_FALSE(shown.empty());
    // The final value is the reset at the end of the run. It is removed before checking the values
    // are forward-only.
    EXPECT_EQ(shown.back().percent, 0.0) << "the run's end empties the bar";
    shown.pop_back();
    double before = 0;
    int withinTheBigFile = 0;
    for (const Shown& s : shown) {
        EXPECT_GE(s.percent, before) << "forward only";
        before = s.percent;
        // Values strictly between 50 and 100 can only come from inside the big file's share. Each
        // of them must show its name.
        if (s.percent > 50.0 && s.percent < 100.0) {
            ++withinTheBigFile;
            EXPECT_EQ(s.caption, QStringLiteral("Processing: big.csv"));
        }
    }
    // The last value before the reset is 100, the end of the second file.
    EXPECT_EQ(before, 100.0) << "the last file done";
    EXPECT_GT(withinTheBigFile, 0) << "the bar moved while the large file was read";
}

} // namespace
} // namespace tessaline::test
