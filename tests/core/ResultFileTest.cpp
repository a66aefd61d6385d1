// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultFile.h"
#include "Failure.h"
#include "FileConversion.h"
#include "StopSignals.h"

#include "support/CaseNames.h"
#include "support/RecordingReporter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessaline;
using test::Escaped;
using test::RecordingReporter;
using test::TempDir;

namespace {

using tessaline::test::PrintTo;

const QByteArray kOld = "old result, kept whole";
// With ".json", 251 bytes: a name that fits the usual limit of 255 only just.
const QByteArray kLongStem(246, 'n');
const QByteArray kLongResult = kLongStem + ".json";

QByteArray Layout(const char* value) {
    return QByteArray("{\r\n\t{\r\n\t\"k\" : \"") + value + "\"\r\n\t}\r\n}";
}

// Names in `folder` that a result in progress would leave behind.
QStringList Leftovers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
}

// One run over `inputs`, each converted beside itself unless `out` is given.
struct ConversionRun {
    explicit ConversionRun(const QStringList& inputs, const QString& out = {},
                           ResultFileCalls& calls = SystemResultFileCalls(),
                           const ConversionBuffers& buffers = {}) {
        RunLedger ledger(inputs);
        ReportingProcedure proc(reporter, QStringLiteral("in test "));
        OutputChoice choice;
        if (!out.isEmpty())
            choice = {OutputChoice::Kind::Folder, out};
        for (const QString& input : inputs) {
            ConvertFile(proc, input, choice, u",", ledger, u'/', calls, buffers);
        }
    }
    RecordingReporter reporter;
};

// Each case makes files in a folder, names the run's inputs, and says what every file holds after
// the run and which steps were reported.
struct DestinationCase {
    const char* name;
    std::function<QStringList(const TempDir&)> prepare; // returns the inputs
    const char* outFolder;                              // nullptr: beside each input
    std::vector<std::pair<const char*, QByteArray>> after;
    std::vector<int> reportedSteps;
};

const DestinationCase kDestinationCases[] = {
    {"TheInputItself",
     [](const TempDir& d) { return QStringList{d.write("a.json", "k\nA")}; },
     nullptr,
     {{"a.json", "k\nA"}},
     {168}},
    {"SymbolicLinkToAnInput",
     [](const TempDir& d) {
         const QString input = d.write("z.csv", "k\nZ");
         QFile::link(input, d.path("z.json"));
         return QStringList{input};
     },
     nullptr,
     {{"z.csv", "k\nZ"}},
     {168}},
    {"HardLinkToAnInput",
     [](const TempDir& d) {
         const QString input = d.write("h.csv", "k\nH");
         EXPECT_EQ(
             ::link(QFile::encodeName(input).constData(), QFile::encodeName(d.path("h.json")).constData()),
             0);
         return QStringList{input};
     },
     nullptr,
     {{"h.csv", "k\nH"}, {"h.json", "k\nH"}},
     {168}},
    {"TwoInputsOneDestinationTheFirstStays",
     [](const TempDir& d) {
         return QStringList{d.write("d1/x.csv", "k\n1"), d.write("d2/x.CSV", "k\n2")};
     },
     "out",
     {{"out/x.json", Layout("1")}, {"d1/x.csv", "k\n1"}, {"d2/x.CSV", "k\n2"}},
     {168}},
    {"TheSameInputTwiceIsConvertedAgain",
     [](const TempDir& d) {
         const QString input = d.write("s.csv", "k\nS");
         return QStringList{input, input};
     },
     nullptr,
     {{"s.json", Layout("S")}},
     {}},
    {"ADestinationFromAnEarlierRunIsReplaced",
     [](const TempDir& d) {
         d.write("e.json", kOld);
         return QStringList{d.write("e.csv", "k\nE")};
     },
     nullptr,
     {{"e.json", Layout("E")}},
     {}},
    {"ANameNearTheFileSystemLimit", // the temporary name must not add to it
     [](const TempDir& d) { return QStringList{d.write(QString(kLongStem) + ".csv", "k\nN")}; },
     nullptr,
     {{kLongResult.constData(), Layout("N")}},
     {}},
    {"ALinkAsDestinationIsReplacedNotItsTarget",
     [](const TempDir& d) {
         const QString outside = d.write("elsewhere/target.txt", kOld);
         QDir().mkpath(d.path("in"));
         QFile::link(outside, d.path("in/l.json"));
         return QStringList{d.write("in/l.csv", "k\nL")};
     },
     nullptr,
     {{"elsewhere/target.txt", kOld}, {"in/l.json", Layout("L")}},
     {}},
};

class DestinationRules : public testing::TestWithParam<DestinationCase> {};

TEST_P(DestinationRules, NoInputAndNoEarlierResultIsOverwritten) {
    const DestinationCase& c = GetParam();
    TempDir dir;
    const QStringList inputs = c.prepare(dir);
    if (c.outFolder)
        QDir(dir.path()).mkpath(QLatin1String(c.outFolder));
    const ConversionRun run(inputs, c.outFolder ? dir.path(QLatin1String(c.outFolder)) : QString());
    for (const auto& [name, bytes] : c.after)
        EXPECT_EQ(Escaped(TempDir::read(dir.path(QLatin1String(name)))), Escaped(bytes)) << name;
    EXPECT_EQ(run.reporter.steps(), c.reportedSteps);
    for (const QString& folder : {dir.path(), dir.path("in"), dir.path("out")})
        EXPECT_TRUE(Leftovers(folder).isEmpty()) << folder.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, DestinationRules, testing::ValuesIn(kDestinationCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DestinationRules, TheRefusalNamesTheEarlierInput) {
    TempDir dir;
    QDir(dir.path()).mkdir("out");
    const QString first = dir.write("tree/2023/data.csv", "k\n1");
    const ConversionRun run({first, dir.write("tree/2024/data.csv", "k\n2")}, dir.path("out"));
    ASSERT_EQ(run.reporter.reports.size(), 1u);
    EXPECT_TRUE(run.reporter.reports[0].description.startsWith(QStringLiteral("File exists")));
    EXPECT_TRUE(run.reporter.reports[0].description.contains(first));
}

// The owner's write bit decides, whoever runs the program: root too.
TEST(DestinationRules, AReadOnlyDestinationIsRefusedAndKept) {
    TempDir dir;
    const QString destination = dir.write("r.json", kOld);
    QFile::setPermissions(destination, QFile::ReadOwner);
    const ConversionRun run({dir.write("r.csv", "k\nR")});
    ASSERT_EQ(run.reporter.reports.size(), 1u);
    EXPECT_EQ(run.reporter.reports[0].step, 174);
    EXPECT_EQ(run.reporter.reports[0].description, QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(TempDir::read(destination), kOld);
}

TEST(DestinationRules, ReplacingKeepsThePermissionBits) {
    TempDir dir;
    const QString destination = dir.write("p.json", kOld);
    ::chmod(QFile::encodeName(destination).constData(), 0640);
    const ConversionRun run({dir.write("p.csv", "k\nP")});
    EXPECT_TRUE(run.reporter.reports.empty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(destination).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(TempDir::read(destination), Layout("P"));
}

// Where results land, not which file they happen to be, decides whether two of them collide.
TEST(DestinationRules, ResultsAreClaimedByWhereTheyLand) {
    TempDir dir;
    const QString a = dir.write("in/a.csv", "k\nA");
    const QString b = dir.write("in2/a.csv", "k\nB");
    const QString c = dir.write("in/c.csv", "k\nC");
    QDir().mkpath(dir.path("out"));
    ASSERT_TRUE(QFile::link(dir.path("out"), dir.path("second-path")));
    RunLedger ledger({a, b, c});

    // A second path to the same place collides before anything is written there.
    EXPECT_TRUE(ledger.claim(dir.path("out/a.json"), a));
    EXPECT_THROW(ledger.claim(dir.path("second-path/a.json"), b), Failure);
    EXPECT_FALSE(ledger.claim(dir.path("second-path/a.json"), a)); // the same input again

    // A result that another program moves away frees its place; its file elsewhere is no claim.
    dir.write("out/a.json", "result of a");
    ASSERT_TRUE(QFile::rename(dir.path("out/a.json"), dir.path("out/c.json")));
    EXPECT_TRUE(ledger.claim(dir.path("out/c.json"), c));

    // A claim given up because nothing was written lets a later input have the place.
    ledger.release(dir.path("out/a.json"));
    EXPECT_TRUE(ledger.claim(dir.path("second-path/a.json"), b));
}

// Writes that stop after a number of bytes, a temporary file that cannot be made, or a rename
// that fails.
class FailingCalls final : public ResultFileCalls {
public:
    int open(const QByteArray& path, int flags, mode_t mode) override {
        if (failOpen != 0) {
            errno = failOpen;
            return -1;
        }
        return ResultFileCalls::open(path, flags, mode);
    }
    long write(int fd, const char* data, std::size_t size) override {
        if (failAfter >= 0 && written + qint64(size) > failAfter) {
            errno = ENOSPC;
            return -1;
        }
        written += qint64(size);
        return ResultFileCalls::write(fd, data, size);
    }
    int rename(const QByteArray& from, const QByteArray& to) override {
        if (failRename) {
            errno = EXDEV;
            return -1;
        }
        return ResultFileCalls::rename(from, to);
    }
    qint64 failAfter = -1;
    qint64 written = 0;
    bool failRename = false;
    int failOpen = 0;
};

// Standard output is written through the same calls: a failed write is reported with its step and
// ends the conversion.
TEST(ResultFileFailures, AFailedWriteToStandardOutputIsReported) {
    QByteArray input = "k\n";
    for (int i = 0; i < 100000; ++i)
        input += QByteArray::number(i) + "\n";
    for (const qint64 failAfter : {qint64(0), qint64(64) << 10}) {
        SCOPED_TRACE(failAfter);
        FailingCalls calls;
        calls.failAfter = failAfter;
        RecordingReporter reporter;
        ReportingProcedure proc(reporter, QStringLiteral("in test "));
        MemorySource source(input);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ASSERT_GE(devNull, 0);
        // Buffers of 16 KiB, so that the writes before the failure add up to it exactly.
        ConvertStream(proc, source, devNull, RecordFormat(QStringLiteral(",")),
                      {std::size_t{16} << 10, false}, Compression::None, calls);
        ::close(devNull);
        ASSERT_EQ(reporter.reports.size(), 1u);
        EXPECT_EQ(reporter.reports[0].description, std::strerror(ENOSPC));
        EXPECT_EQ(calls.written, failAfter);
    }
}

// The destination is never written in place, so that a failure later on cannot leave it empty or
// partial.
TEST(ResultFileFailures, AFolderThatTakesNoNewFilesFailsTheResult) {
    TempDir dir;
    const QString destination = dir.write("in/f.json", kOld);
    const QString input = dir.write("in/f.csv", "k\nF");
    FailingCalls refusing;
    refusing.failOpen = EACCES;
    const ConversionRun run({input}, {}, refusing);
    ASSERT_EQ(run.reporter.reports.size(), 1u);
    EXPECT_EQ(run.reporter.reports[0].step, 174);
    EXPECT_EQ(run.reporter.reports[0].description,
              "cannot create a temporary file in " + dir.path("in") + ": " + std::strerror(EACCES));
    EXPECT_EQ(TempDir::read(destination), kOld);

    if (::geteuid() != 0) { // the real condition, where it can be made
        ::chmod(QFile::encodeName(dir.path("in")).constData(), 0555);
        const ConversionRun real({input});
        ::chmod(QFile::encodeName(dir.path("in")).constData(), 0755);
        ASSERT_EQ(real.reporter.reports.size(), 1u);
        EXPECT_EQ(real.reporter.reports[0].description, run.reporter.reports[0].description);
        EXPECT_EQ(TempDir::read(destination), kOld);
    }
}

TEST(ResultFileFailures, TheDestinationKeepsItsBytesAndNothingIsLeftBehind) {
    // A long input, so that the failure comes in the middle of the output.
    QByteArray input = "k\n";
    for (int i = 0; i < 200000; ++i)
        input += "value " + QByteArray::number(i) + "\n";
    // A failed write reports the step of a piece that found the buffer full, or that of the
    // result's completion: writes go on beside the conversion (or not, with the small buffers of
    // many jobs).
    const std::vector<int> pieceSteps = {182, 196, 200, 208};
    const struct {
        const char* name;
        qint64 failAfter;
        bool failRename;
        std::vector<int> steps;
    } cases[] = {
        {"no byte written", 0, false, pieceSteps},
        {"after a megabyte", 1 << 20, false, pieceSteps},
        {"at the rename", -1, true, {208}},
    };
    for (const ConversionBuffers& buffers : {ConversionBuffers{}, BuffersForJobs(1024)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", buffers of " << buffers.size);
            TempDir dir;
            const QString destination = dir.write("big.json", kOld);
            FailingCalls calls;
            calls.failAfter = c.failAfter;
            calls.failRename = c.failRename;
            const ConversionRun run({dir.write("big.csv", input)}, {}, calls, buffers);
            ASSERT_EQ(run.reporter.reports.size(), 1u);
            EXPECT_NE(std::find(c.steps.begin(), c.steps.end(), run.reporter.reports[0].step), c.steps.end())
                << run.reporter.reports[0].step;
            EXPECT_EQ(TempDir::read(destination), kOld);
            EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
        }
    }
}

TEST(ResultFileFailures, PendingResultsCanBeRemovedAtOnce) {
    TempDir dir;
    ResultFile result(dir.path("pending.json"));
    result.write("partial", 7);
    result.flush();
    ASSERT_EQ(Leftovers(dir.path()).size(), 1);
    {
        const auto hold = RemovePendingResultFiles();
        EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
    }
    // A result whose temporary file was removed is not put in place afterwards.
    EXPECT_THROW(result.commit(), Failure);
    EXPECT_FALSE(QFileInfo::exists(dir.path("pending.json")));
}

TEST(InputKinds, OnlyRegularFilesAreRead) {
    TempDir dir;
    const QString fifo = dir.path("pipe.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        const char* description;
    } cases[] = {
        {fifo, "Is a named pipe, not a regular file"},
        {QStringLiteral("/dev/zero"), "Is a device, not a regular file"},
        {dir.path(), nullptr}, // a folder: the platform's words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QDir(dir.path()).mkdir("out");
        const ConversionRun run({c.path}, dir.path("out"));
        ASSERT_EQ(run.reporter.reports.size(), 1u);
        EXPECT_EQ(run.reporter.reports[0].step, 170);
        const QString expected =
            c.description ? QLatin1String(c.description) : QString::fromLocal8Bit(std::strerror(EISDIR));
        EXPECT_EQ(run.reporter.reports[0].description, expected);
        EXPECT_TRUE(QDir(dir.path("out")).isEmpty());
    }
}

} // namespace

namespace {

// The window ends on a stop signal as on a close: what it was writing goes, and the process ends
// by the signal. A child process stands in for it.
TEST(ResultFileFailures, AStopSignalRemovesTheResultsBeingWritten) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        TempDir dir;
        const QString destination = dir.write("w.json", kOld);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(signal, SIG_DFL); // not ignored, whatever the test was started with
            EndOnStopSignals();
            ResultFile result(destination);
            result.write("partial", 7);
            result.flush();
            [[maybe_unused]] const auto told = ::write(ready[1], "r", 1);
            for (;;)
                ::pause();
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ASSERT_EQ(Leftovers(dir.path()).size(), 1);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
        EXPECT_EQ(TempDir::read(destination), kOld);
    }
}

} // namespace
