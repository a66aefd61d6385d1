#include "ResultFile.h"
#include "FileConversion.h"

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

#include <sys/stat.h>
#include <unistd.h>

using namespace tessaline;
using test::Escaped;
using test::RecordingReporter;
using test::TempDir;

namespace {

const QByteArray kOld = "old result, kept whole";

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
            EncodingFlags flags;
            ConvertFile(proc, flags, input, choice, u",", ledger, u'/', calls, buffers);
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

void PrintTo(const DestinationCase& c, std::ostream* os) {
    *os << c.name;
}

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

TEST(DestinationRules, AReadOnlyDestinationIsRefusedAndKept) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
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

// Writes that stop after a number of bytes, or a rename that fails.
class FailingCalls final : public ResultFileCalls {
public:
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
};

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
    RemovePendingResultFiles();
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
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
