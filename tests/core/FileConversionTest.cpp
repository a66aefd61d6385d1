// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileConversion.h"

#include "support/RecordingReporter.h"
#include "support/TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tessaline;
using test::TempDir;

namespace {

// The text ConvertFile writes for kInput with a comma separator: CRLF line ends, tab indents and
// one object per row inside the outer braces.
const QByteArray kInput = "a,b\r\n1,2";
const QByteArray kOutput = "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"b\" : \"2\"\r\n\t}\r\n}";

// Folder joins the folder and the input's base name whether or not the folder ends in a separator;
// BesideInput keeps the input's directory and ignores the folder; NameOnly gives the bare name.
// Only the last extension is replaced, and a name with no extension, or one that is only ".csv",
// gets ".json" appended.
TEST(DestinationPath, WindowsForm) {
    using K = OutputChoice::Kind;
    const struct {
        QString input;
        OutputChoice choice;
        QString expected;
    } cases[] = {
        {"C:\\in\\data.csv", {K::Folder, "C:\\out"}, "C:\\out\\data.json"},
        {"C:\\in\\data.csv", {K::Folder, "C:\\out\\"}, "C:\\out\\data.json"},
        {"C:\\in\\data.csv", {K::BesideInput, "C:\\ignored"}, "C:\\in\\data.json"},
        {"\\\\srv\\share\\d.csv", {K::BesideInput, {}}, "\\\\srv\\share\\d.json"},
        {"C:\\in\\archive.tar.csv", {K::Folder, "C:\\out"}, "C:\\out\\archive.tar.json"},
        {"C:\\in\\noext", {K::Folder, "C:\\out"}, "C:\\out\\noext.json"},
        {"C:\\in\\.csv", {K::Folder, "C:\\out"}, "C:\\out\\.csv.json"},
        {"C:\\in\\data.csv", {K::NameOnly, "C:\\out"}, "data.json"},
        {"data.csv", {K::BesideInput, {}}, "data.json"}, // not "\\data.json", the root
    };
    // The message names the input of a failing case.
    for (const auto& c : cases)
        EXPECT_EQ(DestinationPath(c.input, c.choice, u'\\'), c.expected) << c.input.toStdString();
}

TEST(DestinationPath, PosixForm) {
    EXPECT_EQ(DestinationPath("/in/data.csv", {OutputChoice::Kind::Folder, "/out/"}, u'/'), "/out/data.json");
    EXPECT_EQ(DestinationPath("/in/data.csv", {OutputChoice::Kind::BesideInput, {}}, u'/'), "/in/data.json");
    // The third member of OutputChoice sets the extension, here the JSON Lines one, so the result
    // ends in ".jsonl".
    const OutputChoice lines{OutputChoice::Kind::BesideInput, {}, ResultExtension(OutputFormat::JsonLines)};
    EXPECT_EQ(DestinationPath("/in/data.csv", lines, u'/'), "/in/data.jsonl");
}

// Each test gets a fresh temporary directory, a reporter, a procedure that reports to it under the
// source "in test ", and one RunLedger shared by the test's conversions.
class ConvertFileTest : public testing::Test {
protected:
    // Converts with a comma separator and '/' as the path separator.
    void convert(const QString& input, const OutputChoice& choice) {
        ConvertFile(proc, input, choice, u",", ledger, u'/');
    }
    TempDir dir;
    test::RecordingReporter reporter;
    ReportingProcedure proc{reporter, QStringLiteral("in test ")};
    RunLedger ledger;
};

// Both choices convert the same input; each destination must hold kOutput and nothing may be
// reported.
TEST_F(ConvertFileTest, WritesIntoTheFolderOrBesideTheInput) {
    const QString input = dir.write("in/data.csv", kInput);
    QDir(dir.path()).mkdir("out");
    convert(input, {OutputChoice::Kind::Folder, dir.path("out") + "/"});
    convert(input, {OutputChoice::Kind::BesideInput, {}});
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_EQ(TempDir::read(dir.path("out/data.json")), kOutput);
    EXPECT_EQ(TempDir::read(dir.path("in/data.json")), kOutput);
}

// With BesideInput a ".json" input is its own destination; the result is still the converted text,
// so the input must be read whole before the destination is replaced.
TEST_F(ConvertFileTest, AJsonInputIsReadWholeBeforeItIsReplaced) {
    const QString input = dir.write("data.json", kInput);
    convert(input, {OutputChoice::Kind::BesideInput, {}});
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_EQ(TempDir::read(input), kOutput);
}

// A folder named data.json stands where BesideInput puts the result for data.csv.
TEST_F(ConvertFileTest, FailuresAreReportedWithTheirStep) {
    const QString input = dir.write("data.csv", kInput);
    QDir(dir.path()).mkdir("data.json");

    // A missing input fails before any output exists, so no missing.json is left behind.
    convert(dir.path("missing.csv"), {OutputChoice::Kind::BesideInput, {}});
    EXPECT_FALSE(QFileInfo::exists(dir.path("missing.json")));
    convert(input, {OutputChoice::Kind::Folder, dir.path("no-such-folder")});
    convert(input, {OutputChoice::Kind::BesideInput, {}}); // the destination is a folder

    // The missing input is reported at step 170, and both destination failures at step 174.
    ASSERT_EQ(reporter.steps(), (std::vector<int>{170, 174, 174}));
    EXPECT_EQ(reporter.reports[0].description, "No such file or directory");
    // The temporary-file failure names the folder and then the system's message.
    EXPECT_EQ(reporter.reports[1].description, "cannot create a temporary file in " +
                                                   dir.path("no-such-folder") +
                                                   ": No such file or directory");
    EXPECT_EQ(reporter.reports[2].description, "Is a directory");
    EXPECT_EQ(proc.failures(), 3);
}

// For 1 to 1024 jobs, each job takes three buffers, or four when written behind, and all jobs
// together must fit kBufferBudget; the size never falls below kMinBufferSize and never grows as
// jobs rise.
TEST(BuffersForJobs, TheJobsShareOneBudget) {
    const ConversionBuffers full;
    std::size_t before = full.size;
    for (int jobs = 1; jobs <= 1024; ++jobs) {
        SCOPED_TRACE(jobs);
        const ConversionBuffers buffers = BuffersForJobs(jobs);
        const std::size_t perJob = buffers.size * (buffers.writeBehind ? 4 : 3);
        EXPECT_LE(std::size_t(jobs) * perJob, kBufferBudget);
        EXPECT_GE(buffers.size, kMinBufferSize);
        EXPECT_LE(buffers.size, before); // more jobs never get larger buffers
        // The full buffers, written behind, whenever the budget holds them.
        const bool fullFit = std::size_t(jobs) * 4 * full.size <= kBufferBudget;
        EXPECT_EQ(buffers.writeBehind, fullFit);
        if (fullFit) {
            EXPECT_EQ(buffers.size, full.size);
        } else if (buffers.size < full.size) {
            // A shrunk size must be within 4096 bytes of the largest share: three buffers per job,
            // each 4096 bytes larger, would overrun the budget.
            EXPECT_GT(std::size_t(jobs) * 3 * (buffers.size + 4096), kBufferBudget) << "a share left unused";
        }
        before = buffers.size;
    }
}

// The input is a 3000-field header and 20000 rows with quoted values; each of three formats must
// give the same bytes with default buffers and with the smallest ones.
TEST_F(ConvertFileTest, SmallBuffersGiveTheSameBytes) {
    // Many buffers' worth of rows, and a header longer than a small buffer.
    QByteArray input;
    for (int i = 0; i < 3000; ++i)
        input += (i == 0 ? "key" : ",key") + QByteArray::number(i);
    input += "\n";
    for (int i = 0; i < 20000; ++i)
        input += "value \"" + QByteArray::number(i) + "\",x,y\r\n";
    const QString csv = dir.write("big.csv", input);
    const ConversionBuffers small = BuffersForJobs(1024);
    // Keeps the small buffers at under an eighth of the input, so both the header and the rows
    // cross many buffer ends.
    ASSERT_LT(small.size, std::size_t(input.size()) / 8);
    // The formats: comma only, JSON unquoted, and JSON Lines quoted; the trace prints the output
    // and quoted fields of a failing one.
    for (const RecordFormat& format : {RecordFormat(u","), RecordFormat(",", OutputFormat::Json, false),
                                       RecordFormat(",", OutputFormat::JsonLines, true)}) {
        QByteArray results[2];
        for (int run = 0; run < 2; ++run) {
            // Each run rewrites big.json beside the input; run 0 uses default buffers, run 1 the
            // small ones.
            ConvertFile(proc, csv, {OutputChoice::Kind::BesideInput, {}}, format, ledger, u'/',
                        SystemResultFileCalls(), run == 0 ? ConversionBuffers{} : small);
            results[run] = TempDir::read(dir.path("big.json"));
        }
        EXPECT_TRUE(reporter.reports.empty());
        EXPECT_GT(results[0].size(), input.size());
        EXPECT_TRUE(results[0] == results[1]) << int(format.output) << " " << format.quoted;
    }
}

// The reading's progress: the file's size once it is open, and each read's bytes as they come.
TEST_F(ConvertFileTest, ReadProgressFollowsTheInputsReads) {
    // 5 header bytes plus 400000 rows of 5 bytes make 2000005 bytes, several buffers long.
    const QByteArray bytes = "a,b\r\n" + QByteArray("1,2\r\n").repeated(400000); // several buffers
    const QString input = dir.write("in/big.csv", bytes);
    ReadProgress progress;
    {
        // Opening the file sets size; each read adds its bytes, so 10 and then 1000 more give
        // 1010.
        InputFile file(input, &progress);
        EXPECT_EQ(progress.size, bytes.size());
        EXPECT_EQ(progress.bytesRead, 0);
        char chunk[1000];
        ASSERT_EQ(file.read(chunk, 10), 10u);
        EXPECT_EQ(progress.bytesRead, 10);
        ASSERT_EQ(file.read(chunk, sizeof chunk), sizeof chunk);
        EXPECT_EQ(progress.bytesRead, 1010);
    }

    ReadProgress whole;
    QDir(dir.path()).mkdir("out");
    // A whole conversion reads every byte, so bytesRead ends equal to size.
    ConvertFile(proc, input, {OutputChoice::Kind::Folder, dir.path("out")}, u",", ledger, u'/',
                SystemResultFileCalls(), {}, &whole);
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_EQ(whole.size, bytes.size());
    EXPECT_EQ(whole.bytesRead, bytes.size());

    // A missing input leaves both size and bytesRead at zero.
    ReadProgress missing;
    ConvertFile(proc, dir.path("in/missing.csv"), {OutputChoice::Kind::BesideInput, {}}, u",", ledger, u'/',
                SystemResultFileCalls(), {}, &missing);
    EXPECT_EQ(missing.size, 0);
    EXPECT_EQ(missing.bytesRead, 0);
}

// A quote left open is a fault of the input, found as it is read: it fails the file at the step
// of the read, whatever the output, with nothing written.
TEST_F(ConvertFileTest, AnUnclosedQuoteFailsTheFileAtTheRead) {
    const struct {
        const char* name;
        QByteArray input;
        const char* description;
    } inputs[] = {
        {"InTheLastRow", "a,b\r\n1,2\r\n\"3,4\r\n", "line 3: unclosed quote"},
        {"InTheHeader", "\"a,b\r\n1,2\r\n", "line 1: unclosed quote"},
        {"BeforeManyRows", "a,b\r\n\"x" + QByteArray("1,2\r\n").repeated(50000), "line 2: unclosed quote"},
    };
    for (const OutputFormat output : {OutputFormat::Layout, OutputFormat::Json, OutputFormat::JsonLines}) {
        for (const auto& c : inputs) {
            SCOPED_TRACE(testing::Message() << c.name << " " << int(output));
            reporter.reports.clear();
            const QString input = dir.write(QStringLiteral("in/quoted.csv"), c.input);
            // The destination first holds "before", so the test can check that a failed conversion
            // leaves it unchanged.
            const QString destination =
                dir.write(QStringLiteral("in/quoted") + ResultExtension(output), "before");
            RunLedger fresh;
            ConvertFile(proc, input, {OutputChoice::Kind::BesideInput, {}, ResultExtension(output)},
                        RecordFormat(QStringLiteral(","), output, true), fresh, u'/');
            // Exactly one report, at step 170, for each output format and input.
            ASSERT_EQ(reporter.steps(), std::vector<int>{170});
            EXPECT_EQ(reporter.reports[0].description, QLatin1String(c.description));
            EXPECT_EQ(TempDir::read(destination), "before");
        }
    }
}

} // namespace
