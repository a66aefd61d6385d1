// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConvertCommand.h"
#include "FileNames.h"

#include "cli/CommandResult.h"
#include "filelist/FailingFileSystem.h"
#include "filelist/ScanRuleCases.h"
#include "support/Compressed.h"
#include "support/TempDir.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

using namespace tessaline;
using test::CommandResult;
using test::Compressed;
using test::Escaped;
using test::FailingFileSystem;
using test::FolderNameCase;
using test::ReadBack;
using test::TempDir;

namespace {

// The layout that every delimiter spelling below should yield for a header of keys a and b over
// one record of 1 and 2: CRLF line ends, a tab before each brace and key, and ", " between pairs.
const QByteArray kOutput = "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"b\" : \"2\"\r\n\t}\r\n}";

// Runs the command with `args` as they are, its output streams captured.
CommandResult RunCommandAsIs(QStringList args, FileSystem* fs = nullptr) {
    // The list stands for a whole argument vector, so its first entry is the program's name, as
    // argv[0] would be.
    args.prepend("tessaline-convert");
    // Both streams are temporary files that the command writes into, so the tests can read back
    // everything it printed.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // A given FileSystem goes to the overload that takes one, which lets a test make chosen paths
    // fail; otherwise the command uses its own.
    const int status = fs ? RunConvertCommand(args, *fs, out, err) : RunConvertCommand(args, out, err);
    // ReadBack rewinds each file first, so it returns all the command wrote and not what follows
    // the write position.
    CommandResult result{status, ReadBack(out), ReadBack(err)};
    // Closing a std::tmpfile also removes it, so no capture file outlives the run.
    std::fclose(out);
    std::fclose(err);
    return result;
}

// The cases here are mostly about the window's layout, which --format layout gives byte for byte;
// FormatsAndQuotedFields tells the defaults.
CommandResult RunCommand(const QStringList& args, FileSystem* fs = nullptr) {
    // The layout options come first, so a case's own options follow them; cases that need another
    // format, or the defaults, call RunCommandAsIs instead.
    return RunCommandAsIs(QStringList{"--format", "layout"} + args, fs);
}

// With no -o the result lands beside its input with the suffix replaced by .json; with -o it lands
// in that folder under the same base name.
TEST(ConvertCommand, ConvertsBesideByDefaultAndIntoAFolder) {
    TempDir dir;
    const QString a = dir.write("a.csv", "a,b\n1,2");
    const QString b = dir.write("sub/b.txt", "a;b\n1;2");
    CommandResult run = RunCommand({a});
    EXPECT_EQ(run.status, 0);
    // a.csv gives a.json in the same folder.
    EXPECT_EQ(TempDir::read(dir.path("a.json")), kOutput);

    // The -o folder has to exist beforehand; UsageErrors shows a missing one refused.
    QDir(dir.path()).mkdir("out");
    // -d names the delimiter, here the semicolon of b.txt; -q keeps standard error empty on
    // success, which the last check relies on.
    run = RunCommand({"-q", "-d", "semicolon", "-o", dir.path("out"), b});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(TempDir::read(dir.path("out/b.json")), kOutput);
    EXPECT_TRUE(run.err.isEmpty());
}

// Every delimiter spelling, whether a name or the literal text, must split its input into the same
// two fields.
TEST(ConvertCommand, DelimiterChoices) {
    TempDir dir;
    const struct {
        QStringList options;
        QByteArray input;
    } cases[] = {
        {{"-d", "comma"}, "a,b\n1,2"},
        {{"-d", "comma-space"}, "a, b\n1, 2"},
        {{"-d", "tab"}, "a\tb\n1\t2"},
        {{"--other", "<>"}, "a<>b\n1<>2"},
        {{"-d", ";"}, "a;b\n1;2"},
        {{"-d", "\t"}, "a\tb\n1\t2"},
        {{"-d", "pipe"}, "apipeb\n1pipe2"}, // any text that is no name is the delimiter itself
        {{"--delimiter", "::"}, "a::b\n1::2"},
        {{"-d", "tab", "--other", "::"}, "a::b\n1::2"},
    };
    // Each case rewrites in.csv and so overwrites in.json, so every check sees only its own case's
    // result.
    for (const auto& c : cases) {
        const QString input = dir.write("in.csv", c.input);
        const CommandResult run = RunCommand(c.options + QStringList{input});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(TempDir::read(dir.path("in.json")), kOutput) << c.options.join(' ').toStdString();
    }
    // An empty --other gives no delimiter at all: the comma no longer splits, and each line stays
    // one field, so "a,b" becomes the only key.
    const QString input = dir.write("in.csv", "a,b\n1,2");
    EXPECT_EQ(RunCommand({"--other", "", input}).status, 0);
    EXPECT_EQ(TempDir::read(dir.path("in.json")), "{\r\n\t{\r\n\t\"a,b\" : \"1,2\"\r\n\t}\r\n}");
}

// The missing middle file is reported with the system's error text and makes the status 1; the
// files around it are still converted.
TEST(ConvertCommand, AFailedFileIsNamedAndTheOthersConverted) {
    TempDir dir;
    const QString a = dir.write("a.csv", "a,b\n1,2");
    const QString c = dir.write("c.csv", "a,b\n1,2");
    const CommandResult run = RunCommand({a, dir.path("b.csv"), c});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "tessaline-convert: " + dir.path("b.csv").toLocal8Bit() + ": No such file or directory\n");
    EXPECT_EQ(TempDir::read(dir.path("c.json")), kOutput);
}

// The JSON of a one-record input whose only field is `value` under the key "k".
QByteArray OneRecord(const char* value) {
    return QByteArray("{\r\n\t{\r\n\t\"k\" : \"") + value + "\"\r\n\t}\r\n}";
}

// Given a folder, the scan converts .csv files at every depth and leaves out other suffixes and
// names beginning with "~" or "."; a file named outright converts whatever its suffix.
TEST(ConvertCommand, AFolderConvertsTheCsvFilesOfItsTree) {
    TempDir dir;
    dir.write("T/a.csv", "k\nT");
    dir.write("T/B/b.csv", "k\nB");
    dir.write("T/B/D/d.csv", "k\nD");
    dir.write("T/C/c.csv", "k\nC");
    // These three must come out with no .json beside them.
    for (const char* left : {"T/notes.txt", "T/~lock.csv", "T/.hidden.csv"})
        dir.write(left, "k\nx");
    const QString single = dir.write("single.txt", "k\nS");

    // The folder is given without and with a trailing slash; the second run overwrites the first's
    // results, and both must reach the same files.
    for (const QString& folder : {dir.path("T"), dir.path("T") + "/"}) {
        const CommandResult run = RunCommand({"-q", folder, single});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
        for (const char* json : {"T/a.json", "T/B/b.json", "T/C/c.json", "T/B/D/d.json", "single.json"})
            EXPECT_TRUE(QFileInfo::exists(dir.path(json))) << json;
        for (const char* json : {"T/notes.json", "T/~lock.json", "T/.hidden.json"})
            EXPECT_FALSE(QFileInfo::exists(dir.path(json))) << json;
    }
}

TEST(ConvertCommand, AFolderConvertsInTheOrderOfTheFolderScan) {
    // Four inputs of one name have one destination: the first one converted writes it, and the
    // others are refused in turn. Level by level the folders come as T, B, C, D; depth first D
    // would come before C.
    TempDir dir;
    // Each x.csv holds the last letter of its folder path as its one value: T, B, C and D, so the
    // surviving result shows which file was converted first.
    for (const char* folder : {"T", "T/B", "T/C", "T/B/D"})
        dir.write(QStringLiteral("%1/x.csv").arg(folder), "k\n" + QByteArray(folder).right(1));
    QDir(dir.path()).mkdir("out");
    // -o gathers every result in one folder, so all four x.csv map to out/x.json.
    const CommandResult run = RunCommand({"-q", "-o", dir.path("out"), dir.path("T")});
    // The three refusals make the run fail even though one file was converted.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(TempDir::read(dir.path("out/x.json")), OneRecord("T"));
    QStringList refused;
    // Each line reads "tessaline-convert: PATH: reason", so the text between the first and second
    // colons is the refused path.
    for (const QString& line : QString::fromLocal8Bit(run.err).split(u'\n', Qt::SkipEmptyParts))
        refused << line.section(u':', 1, 1).trimmed();
    // B, C and then B/D is level-by-level order; a depth-first scan would put T/B/D/x.csv before
    // T/C/x.csv.
    EXPECT_EQ(refused, QStringList({dir.path("T/B/x.csv"), dir.path("T/C/x.csv"), dir.path("T/B/D/x.csv")}));
}

TEST(ConvertCommand, AFailedFolderScanIsPrintedAndTheRestConverted) {
    TempDir dir;
    dir.write("T/a.csv", "k\nT");
    dir.write("T/B/b.csv", "k\nB");
    FailingFileSystem fs;
    // Reading T's attributes fails with the code 57, and the printed message carries that same
    // number.
    fs.failAttributes(dir.path("T"), 57);
    const CommandResult run = RunCommand({"-q", dir.path("T")}, &fs);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tessaline-convert: " + dir.path("T").toLocal8Bit() + ": Failure 57\n");
    // The folder whose attributes could not be read keeps its own files, but is not looked into.
    EXPECT_EQ(TempDir::read(dir.path("T/a.json")), OneRecord("T"));
    EXPECT_FALSE(QFileInfo::exists(dir.path("T/B/b.json")));
}

// The two families differ in their defaults: json and jsonl read quotes as CSV does, and the
// layout reads them as plain characters.
TEST(ConvertCommand, FormatsAndQuotedFields) {
    TempDir dir;
    const QString input = dir.write("in.csv", "a,b\n\"1,5\",2\n");
    const struct {
        QStringList options;
        const char* result;
        QByteArray expected;
    } cases[] = {
        // JSON reads like CSV unless --literal says otherwise.
        {{}, "in.json", "[\n{\"a\":\"1,5\",\"b\":\"2\"}\n]\n"},
        {{"--format", "json"}, "in.json", "[\n{\"a\":\"1,5\",\"b\":\"2\"}\n]\n"},
        {{"--format", "json", "--quoted"}, "in.json", "[\n{\"a\":\"1,5\",\"b\":\"2\"}\n]\n"},
        {{"--format", "json", "--literal"},
         "in.json",
         "[\n{\"a\":\"\\\"1\",\"b\":\"5\\\"\",\"3\":\"2\"}\n]\n"},
        {{"--format", "jsonl"}, "in.jsonl", "{\"a\":\"1,5\",\"b\":\"2\"}\n"},
        {{"--literal", "--format", "jsonl"}, "in.jsonl", "{\"a\":\"\\\"1\",\"b\":\"5\\\"\",\"3\":\"2\"}\n"},
        // The layout reads like the window unless --quoted says otherwise.
        {{"--format", "layout"},
         "in.json",
         "{\r\n\t{\r\n\t\"a\" : \"\"1\", \r\n\t\"b\" : \"5\"\", \r\n\"2\"\r\n\t}\r\n}"},
        {{"--format", "layout", "--quoted"},
         "in.json",
         "{\r\n\t{\r\n\t\"a\" : \"1,5\", \r\n\t\"b\" : \"2\"\r\n\t}\r\n}"},
    };
    // RunCommandAsIs keeps the layout defaults out, so each case runs with only its own options
    // and the first case shows the plain defaults.
    for (const auto& c : cases) {
        const CommandResult run = RunCommandAsIs(c.options + QStringList{input});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(TempDir::read(dir.path(c.result)), c.expected) << c.options.join(' ').toStdString();
    }
}

// --types turns numbers and booleans into JSON values but leaves "0050" a string; --empty-null
// makes an empty field null, with or without --types.
TEST(ConvertCommand, TypedValuesAndNamedEncodings) {
    TempDir dir;
    const QString typed = dir.write("typed.csv", "n,t,e,s\n12,true,,0050\n");
    // The file is written as raw bytes, so both --encoding and the -d character must match them
    // for the header to split.
    const QString cyrillic = dir.write("cyrillic.csv", "a\xd6\xc9\xcd\xd1\n1\xd6\xf0\xa3\xd4\xd2"); // KOI8-R
    const struct {
        QStringList options;
        QString input;
        const char* result;
        QByteArray expected;
    } cases[] = {
        {{"--types"}, typed, "typed.json", "[\n{\"n\":12,\"t\":true,\"e\":\"\",\"s\":\"0050\"}\n]\n"},
        {{"--types", "--empty-null", "--format", "jsonl"},
         typed,
         "typed.jsonl",
         "{\"n\":12,\"t\":true,\"e\":null,\"s\":\"0050\"}\n"},
        {{"--empty-null"},
         typed,
         "typed.json",
         "[\n{\"n\":\"12\",\"t\":\"true\",\"e\":null,\"s\":\"0050\"}\n]\n"},
        {{"--encoding", "KOI8-R", "-d", "ж"},
         cyrillic,
         "cyrillic.json",
         "[\n{\"a\":\"1\",\"имя\":\"Пётр\"}\n]\n"},
        {{"--encoding", "koi8-r", "-d", "ж", "--format", "layout"},
         cyrillic,
         "cyrillic.json",
         "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"\xc9\xcd\xd1\" : \"\xf0\xa3\xd4\xd2\"\r\n\t}\r\n}"},
    };
    // JSON output comes out as UTF-8, while the layout keeps the input's own bytes, as the second
    // cyrillic case shows.
    for (const auto& c : cases) {
        const CommandResult run = RunCommandAsIs(c.options + QStringList{c.input});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(Escaped(TempDir::read(dir.path(c.result))), Escaped(c.expected))
            << c.options.join(' ').toStdString();
    }

    // Each combination here is refused with status 2 before any file is read, and its message ends
    // in a pointer to --help.
    const struct {
        QStringList options;
        const char* message;
    } usage[] = {
        {{"--format", "layout", "--types"}, "--types needs --format json or jsonl"},
        {{"--format", "layout", "--empty-null"}, "--empty-null needs --format json or jsonl"},
        {{"--encoding", "klingon"},
         "unknown encoding klingon (such as windows-1251, iso-8859-15, koi8-r, shift_jis or gb18030; iconv "
         "-l "
         "lists them)"},
        {{"--format", "layout", "--encoding", "UTF-16LE"},
         "--format layout needs an encoding that keeps ASCII as it is, not UTF-16LE"},
    };
    // The input is typed.csv, which converts cleanly, so only the options can cause the status 2.
    for (const auto& c : usage) {
        const CommandResult run = RunCommandAsIs(c.options + QStringList{typed});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
                  QByteArray("tessaline-convert: ") + c.message + " (see tessaline-convert --help)\n");
    }
}

TEST(ConvertCommand, AnUnclosedQuoteFailsItsFileAndWritesNothing) {
    TempDir dir;
    const QString bad = dir.write("bad.csv", "a\r\n\"x\r\n\"\"y\r\n");
    const QString good = dir.write("good.csv", "a\n\"x\"");
    dir.write("bad.jsonl", "earlier");
    const CommandResult run = RunCommand({"--format", "jsonl", "--quoted", bad, good});
    EXPECT_EQ(run.status, 1);
    // The error names the line where the open quote began, not where the file ended.
    EXPECT_EQ(run.err, "tessaline-convert: " + bad.toLocal8Bit() + ": line 2: unclosed quote\n");
    // The failed file leaves its earlier result untouched instead of writing part of a new one.
    EXPECT_EQ(TempDir::read(dir.path("bad.jsonl")), "earlier");
    EXPECT_EQ(TempDir::read(dir.path("good.jsonl")), "{\"a\":\"x\"}\n");
    // Exactly bad.csv, good.csv, bad.jsonl and good.jsonl: a fifth file would be a temporary left
    // behind by the failed conversion.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

// What a new user gets without options: standard JSON that any parser reads, from CSV as a
// spreadsheet writes it.
TEST(ConvertCommand, ByDefaultASpreadsheetExportBecomesStandardJson) {
    // A quoted comma, doubled quotes, a quoted CRLF inside a field and an empty last field, all in
    // the shape a spreadsheet exports.
    TempDir dir;
    const QString input = dir.write("export.csv", "Name,Note,Amount\r\n"
                                                  "\"Smith, Jo\",\"said \"\"hi\"\"\",12\r\n"
                                                  "Lee,\"two\r\nlines\",\r\n");
    // Without --format the command writes JSON and reads quotes as CSV does.
    const CommandResult run = RunCommandAsIs({"-q", input});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Qt's own parser must accept the result, which checks it as standard JSON and not against
    // fixed bytes.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(TempDir::read(dir.path("export.json")), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray rows = document.array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject()["Name"].toString(), "Smith, Jo");
    EXPECT_EQ(rows[0].toObject()["Note"].toString(), "said \"hi\"");
    // The CRLF inside quotes is kept in the value, not taken as the record's end.
    EXPECT_EQ(rows[1].toObject()["Note"].toString(), "two\r\nlines");
    // An empty field stays an empty string unless --empty-null is given.
    EXPECT_EQ(rows[1].toObject()["Amount"].toString(), "");
}

// A folder with nothing to convert is most likely the wrong folder: the run says so and fails.
TEST(ConvertCommand, AFolderWithoutCsvFilesIsAFailure) {
    // The folder holds only notes.txt, so the scan finds nothing to convert.
    TempDir dir;
    dir.write("empty/notes.txt", "k\nv");
    const QString good = dir.write("good.csv", "a,b\n1,2");
    const CommandResult run = RunCommand({"-q", dir.path("empty"), good});
    EXPECT_EQ(run.status, 1);
    // The failure is named once for the folder, and the file given beside it is still converted.
    EXPECT_EQ(run.err, "tessaline-convert: no .csv files in " + dir.path("empty").toUtf8() + "\n");
    EXPECT_EQ(TempDir::read(dir.path("good.json")), kOutput);
}

TEST(ConvertCommand, UsageErrors) {
    TempDir dir;
    const QString a = dir.write("a.csv", "a,b\n1,2");
    // An -o folder that does not exist is a usage error (status 2), not a failed file (status 1).
    CommandResult run = RunCommand({"-o", dir.path("missing"), a});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "tessaline-convert: " + dir.path("missing").toUtf8() + ": No such file or directory\n");
    run = RunCommand({"-o", a, a});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tessaline-convert: " + a.toUtf8() + ": Not a directory\n");

    // Each line breaks a different option rule; the empty list still carries the forced layout
    // options but names no input.
    const QStringList usage[] = {
        {"-d", "", a},
        {"--quoted", "--literal", a},
        {"--format", "xml", a},
        {"--no-such-option", a},
        {},
        {"-o", dir.path(), "--beside", a},
        {"-j", "0", a},
        {"-j", "many", a},
        {"--other", DecodeFileName("\xE9"), a},
        {"-", a, "-"},
    };
    for (const QStringList& args : usage) {
        run = RunCommand(args);
        EXPECT_EQ(run.status, 2) << args.join(' ').toStdString();
        // Every usage error is exactly one line on standard error, beginning with the program's
        // name.
        EXPECT_TRUE(run.err.startsWith("tessaline-convert: ") && run.err.count('\n') == 1)
            << run.err.toStdString();
    }
    // No usage error converts anything, not even the valid a.csv named beside it.
    EXPECT_FALSE(QFileInfo::exists(dir.path("a.json")));
}

// Folders that the scan cannot list are failures, as the root or below it.
TEST(ConvertCommand, AFolderThatCannotBeListedIsAFailure) {
    TempDir dir;
    dir.write("T/a.csv", "k\nT");
    dir.write("T/B/b.csv", "k\nB");
    // A new FailingFileSystem for each run makes exactly one folder fail: the root T first, then
    // T/B.
    for (const char* folder : {"T", "T/B"}) {
        FailingFileSystem fs;
        fs.failListing(dir.path(folder), FileSystemFailure::kPermissionDenied);
        const CommandResult run = RunCommand({"-q", dir.path("T")}, &fs);
        EXPECT_EQ(run.status, 1);
        // The message gives the failure as a code, the same way "Failure 57" does above.
        EXPECT_EQ(run.err, "tessaline-convert: " + dir.path(folder).toUtf8() + ": Failure 70\n");
        // b.json is never written: in the first run T is not listed at all, and in the second T/B
        // is not.
        EXPECT_FALSE(QFileInfo::exists(dir.path("T/B/b.json")));
    }
    // a.json comes from the second run, in which T is listed and only T/B fails.
    EXPECT_EQ(TempDir::read(dir.path("T/a.json")), OneRecord("T"));
}

TEST(ConvertCommand, HelpAndVersion) {
    const CommandResult help = RunCommand({"--help"});
    EXPECT_EQ(help.status, 0);
    // Help must mention these options and the jsonl format.
    for (const char* option : {"--other", "--format", "jsonl", "--quoted", "--keys", "--no-header"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    // A terminal of 80 columns shows every line whole.
    for (const QString& line : QString::fromUtf8(help.out).split(u'\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
    const CommandResult version = RunCommand({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version line begins with the program's name and a space.
    EXPECT_TRUE(version.out.startsWith("tessaline-convert "));
}

// Runs the command with `args` as they are, standard input reading `input` and standard output
// captured, as for a PATH of "-".
CommandResult RunCommandOnStandardStreams(const QStringList& args, const QByteArray& input) {
    // Input goes into a temporary file, flushed and rewound, so the command reads it from the
    // first byte as its standard input.
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fwrite(input.constData(), 1, std::size_t(input.size()), in);
    std::fflush(in);
    std::rewind(in);
    // Flushing first keeps output still buffered in the test process out of the captured file.
    std::fflush(stdout);
    // Descriptors 0 and 1 are saved before being pointed at the temporary files, and restored and
    // closed afterwards so later tests see the real streams.
    const int savedIn = ::dup(0);
    const int savedOut = ::dup(1);
    ::dup2(::fileno(in), 0);
    ::dup2(::fileno(out), 1);
    // The command still gets its own captured out stream; anything written to it lands in run.out.
    CommandResult run = RunCommandAsIs(args);
    ::dup2(savedIn, 0);
    ::dup2(savedOut, 1);
    ::close(savedIn);
    ::close(savedOut);
    // For a PATH of "-" the result must go to descriptor 1 and not to the out stream the command
    // was handed.
    EXPECT_TRUE(run.out.isEmpty());
    // run.out is replaced by what reached descriptor 1.
    run.out = ReadBack(out);
    std::fclose(in);
    std::fclose(out);
    return run;
}

// UTF-16LE bytes of `text`, the mark first.
QByteArray MarkedUtf16(const QString& text) {
    // FF FE is the little-endian mark; the code units are copied as they sit in memory, two bytes
    // each, which gives UTF-16LE on a little-endian host.
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// --keys and --no-header: the first line is a record, in every format, from a file or standard
// input.
TEST(ConvertCommand, KeysFromTheCommandLine) {
    // Each case converts a file or standard input and checks the result byte for byte, with status
    // 0 and nothing on standard error.
    TempDir dir;
    const struct {
        QStringList options;
        QByteArray input;
        const char* result; // nullptr: standard input to standard output
        QByteArray expected;
    } cases[] = {
        // A repeated key and one holding a comma, named as a header's would be; a longer row's
        // extra value is named by its column.
        {{"--keys", "a,\"b,c\",a"},
         "1,2,3,4\n5\n",
         "in.json",
         "[\n{\"a\":\"1\",\"b,c\":\"2\",\"a_2\":\"3\",\"4\":\"4\"},\n{\"a\":\"5\"}\n]\n"},
        // The keys are split at commas whatever the delimiter; the fields as the format reads them.
        {{"-d", "semicolon", "--keys", "k,l", "--format", "jsonl"},
         "\"x;y\";z\n",
         "in.jsonl",
         "{\"k\":\"x;y\",\"l\":\"z\"}\n"},
        {{"--literal", "--keys", "k,l"},
         "\"x,y\",z",
         "in.json",
         "[\n{\"k\":\"\\\"x\",\"l\":\"y\\\"\",\"3\":\"z\"}\n]\n"},
        {{"--no-header"}, "x,y\n1", "in.json", "[\n{\"1\":\"x\",\"2\":\"y\"},\n{\"1\":\"1\"}\n]\n"},
        {{"--no-header", "--literal", "--format", "jsonl"},
         "\"x,y\"\n",
         "in.jsonl",
         "{\"1\":\"\\\"x\",\"2\":\"y\\\"\"}\n"},
        // The layout: a field beyond the given keys has none, as beyond a header's; with
        // --no-header every field has its column number.
        {{"--format", "layout", "--keys", "a,\"b,c\""},
         "1,2,3\n",
         "in.json",
         "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"b,c\" : \"2\", \r\n\"3\"\r\n\t}\r\n}"},
        {{"--format", "layout", "--quoted", "--keys", "a,b"},
         "\"1,5\",2",
         "in.json",
         "{\r\n\t{\r\n\t\"a\" : \"1,5\", \r\n\t\"b\" : \"2\"\r\n\t}\r\n}"},
        {{"--format", "layout", "--no-header"},
         "\"x,y\n\n1",
         "in.json",
         "{\r\n\t{\r\n\t\"1\" : \"\"x\", \r\n\t\"2\" : \"y\"\r\n\t}\r\n\t{\r\n\t}\r\n"
         "\t{\r\n\t\"1\" : \"1\"\r\n\t}\r\n}"},
        {{"--format", "layout", "--quoted", "--no-header"},
         "\"x,y\",z",
         "in.json",
         "{\r\n\t{\r\n\t\"1\" : \"x,y\", \r\n\t\"2\" : \"z\"\r\n\t}\r\n}"},
        // An empty input gives what a header-only one gives.
        {{"--keys", "a"}, "", "in.json", "[]\n"},
        {{"--format", "jsonl", "--no-header"}, "", "in.jsonl", ""},
        {{"--format", "layout", "--keys", "a"}, "", "in.json", "{\r\n}"},
        {{"--keys", "a,b", "-"}, "1,2", nullptr, "[\n{\"a\":\"1\",\"b\":\"2\"}\n]\n"},
        {{"--format", "layout", "--no-header", "-"}, "x", nullptr, "{\r\n\t{\r\n\t\"1\" : \"x\"\r\n\t}\r\n}"},
        // The layout writes the keys in its output's encoding: that of the input's mark, else
        // Windows-1252, with "?" for a character that it lacks.
        {{"--format", "layout", "--keys", QString::fromUtf16(u"\u00E9,\u03A9")},
         "\xEF\xBB\xBF"
         "1,2",
         "in.json",
         "\xEF\xBB\xBF{\r\n\t{\r\n\t\"\xC3\xA9\" : \"1\", \r\n\t\"\xCE\xA9\" : \"2\"\r\n\t}\r\n}"},
        {{"--format", "layout", "--keys", QString::fromUtf16(u"\u00E9,\U0001F600"), "-"},
         MarkedUtf16("1,2"),
         nullptr,
         MarkedUtf16(QString::fromUtf16(
             u"{\r\n\t{\r\n\t\"\u00E9\" : \"1\", \r\n\t\"\U0001F600\" : \"2\"\r\n\t}\r\n}"))},
        {{"--format", "layout", "--keys", QString::fromUtf16(u"\u00E9,\u03A9")},
         "1,2",
         "in.json",
         "{\r\n\t{\r\n\t\"\xE9\" : \"1\", \r\n\t\"?\" : \"2\"\r\n\t}\r\n}"},
        // Keys in JSON are UTF-8 whatever the input.
        {{"--keys", QString::fromUtf16(u"\u00E9")},
         MarkedUtf16("1"),
         "in.json",
         "[\n{\"\xC3\xA9\":\"1\"}\n]\n"},
    };
    // SCOPED_TRACE labels every failure inside the loop with the case's options.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        CommandResult run;
        if (c.result) {
            // in.csv is rewritten for each case.
            run = RunCommandAsIs(c.options + QStringList{dir.write("in.csv", c.input)});
            EXPECT_EQ(Escaped(TempDir::read(dir.path(c.result))), Escaped(c.expected));
            // The result is removed so that the next case cannot pass on a file left by this one.
            QFile::remove(dir.path(c.result));
        } else {
            // A null result means the input goes through standard input and the result through
            // standard output.
            run = RunCommandOnStandardStreams(c.options, c.input);
            EXPECT_EQ(Escaped(run.out), Escaped(c.expected));
        }
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }

    // A folder's files too.
    dir.write("T/a.csv", "x,y");
    // A folder's files take --no-header as single files do.
    EXPECT_EQ(RunCommandAsIs({"-q", "--no-header", "--format", "jsonl", dir.path("T")}).status, 0);
    EXPECT_EQ(TempDir::read(dir.path("T/a.jsonl")), "{\"1\":\"x\",\"2\":\"y\"}\n");
}

// Each of these --keys values is refused with status 2, and nothing is written.
TEST(ConvertCommand, KeysThatCannotBeTakenAreUsageErrors) {
    TempDir dir;
    const QString a = dir.write("a.csv", "1,2");
    const struct {
        QStringList options;
        const char* message;
    } cases[] = {
        {{"--keys", "a", "--no-header"}, "--keys and --no-header exclude each other"},
        {{"--keys", ""}, "--keys holds no key"},
        {{"--keys", "\n"}, "--keys holds no key"},
        {{"--keys", "a,\"b"}, "--keys leaves a quote open"},
        {{"--keys", "a\nb"}, "--keys holds a line break outside quotes"},
        {{"--keys", DecodeFileName("\xE9")}, "--keys is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        const CommandResult run = RunCommandAsIs(c.options + QStringList{a});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
                  QByteArray("tessaline-convert: ") + c.message + " (see tessaline-convert --help)\n");
    }
    EXPECT_FALSE(QFileInfo::exists(dir.path("a.json")));
    // Inside quotes a key may hold a line break, as a quoted header field may.
    EXPECT_EQ(RunCommandAsIs({"--keys", "\"a\nb\"", a}).status, 0);
    EXPECT_EQ(TempDir::read(dir.path("a.json")), "[\n{\"a\\nb\":\"1\",\"2\":\"2\"}\n]\n");
}

// What `bytes` hold once decompressed, and the format they were in.
std::pair<QByteArray, Compression> Decompressed(const QByteArray& bytes) {
    // The raw bytes are read through a DecompressingSource, which also reports which format it
    // found them in.
    MemorySource raw(bytes);
    DecompressingSource source(raw);
    // The buffer starts at 64 KiB and grows to twice what has been read once reads pass half of
    // it: after 40000 bytes it becomes 80000, leaving 40000 free.
    QByteArray plain(1 << 16, '\0');
    qsizetype used = 0;
    // The loop stops at a read of zero bytes, the source's end.
    for (std::size_t n; (n = source.read(plain.data() + used, std::size_t(plain.size() - used))) > 0;) {
        used += qsizetype(n);
        plain.resize(std::max(plain.size(), used * 2));
    }
    // Only the bytes actually read are returned, without the unused tail of the buffer.
    return {plain.first(used), source.compression()};
}

// Each input compression must give the same JSON as the plain file, whether from a named file or
// piped through "-".
TEST(ConvertCommand, CompressedInputsConvertAsThePlainOnes) {
    TempDir dir;
    const QByteArray plain = "name,city\n\"Smith, Jo\",Porto\n";
    const QByteArray expected = "[\n{\"name\":\"Smith, Jo\",\"city\":\"Porto\"}\n]\n";
    for (const Compression compression : test::kInputCompressions) {
        SCOPED_TRACE(CompressionSuffix(compression).toStdString());
        const QString input =
            dir.write("in.csv" + CompressionSuffix(compression), Compressed(compression, plain));
        EXPECT_EQ(RunCommandAsIs({"-q", input}).status, 0);
        EXPECT_EQ(TempDir::read(dir.path("in.json")), expected);
        const CommandResult piped = RunCommandOnStandardStreams({"-"}, Compressed(compression, plain));
        EXPECT_EQ(piped.status, 0);
        EXPECT_EQ(piped.out, expected);
    }
    const CommandResult cut =
        RunCommandOnStandardStreams({"-"}, Compressed(Compression::Gzip, plain).chopped(4));
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "tessaline-convert: -: gzip: unexpected end of compressed data\n");
}

// Each compressed result must decompress to exactly the plain run's bytes, in the format asked
// for.
TEST(ConvertCommand, CompressedResultsDecompressToThePlainOnes) {
    TempDir dir;
    const QString input = dir.write("in.csv", "name,city\n\"Smith, Jo\",Porto\n");
    const struct {
        QStringList options;
        const char* result;
        Compression compression;
    } cases[] = {
        {{"--compress", "gzip"}, "in.json.gz", Compression::Gzip},
        {{"--compress", "zstd"}, "in.json.zst", Compression::Zstd},
        {{"--compress", "gzip", "--format", "jsonl"}, "in.jsonl.gz", Compression::Gzip},
        {{"--compress", "zstd", "--format", "layout"}, "in.json.zst", Compression::Zstd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // Dropping the first two options, "--compress" and its value, leaves the plain run's
        // options.
        const QStringList plainOptions = c.options.mid(2);
        ASSERT_EQ(RunCommandAsIs(plainOptions + QStringList{input}).status, 0);
        // completeBaseName strips only the last suffix, so "in.json.gz" names the plain result
        // in.json and "in.jsonl.gz" names in.jsonl.
        const QByteArray expected = TempDir::read(dir.path(QFileInfo(c.result).completeBaseName()));
        ASSERT_FALSE(expected.isEmpty());

        EXPECT_EQ(RunCommandAsIs(c.options + QStringList{input}).status, 0);
        EXPECT_EQ(Decompressed(TempDir::read(dir.path(c.result))), std::make_pair(expected, c.compression));
        const CommandResult piped =
            RunCommandOnStandardStreams(c.options + QStringList{"-"}, TempDir::read(input));
        EXPECT_EQ(piped.status, 0);
        EXPECT_EQ(Decompressed(piped.out), std::make_pair(expected, c.compression));
    }
    // xz is refused for output with status 2, even though xz input is read.
    const CommandResult unknown = RunCommandAsIs({"--compress", "xz", input});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err,
              "tessaline-convert: unknown compression xz (gzip or zstd) (see tessaline-convert --help)\n");
    // A refused compression writes no file.
    EXPECT_FALSE(QFileInfo::exists(dir.path("in.json.xz")));
}

// The scan also takes .csv files with a compression suffix, matching the suffixes without regard
// to case, as E.CSV.XZ shows.
TEST(ConvertCommand, AFolderTakesCompressedCsvFilesToo) {
    TempDir dir;
    dir.write("T/a.csv", "k\na");
    dir.write("T/b.csv.gz", Compressed(Compression::Gzip, "k\nb"));
    dir.write("T/B/c.csv.zst", Compressed(Compression::Zstd, "k\nc"));
    dir.write("T/d.csv.bz2", Compressed(Compression::Bzip2, "k\nd"));
    dir.write("T/E.CSV.XZ", Compressed(Compression::Xz, "k\ne"));
    // A compressed file that is not .csv, a bare .gz and a name that ends after .gz are all passed
    // over.
    for (const char* left : {"T/f.txt.gz", "T/g.gz", "T/h.csv.gz.part"})
        dir.write(left, Compressed(Compression::Gzip, "k\nx"));
    const CommandResult run = RunCommand({"-q", dir.path("T")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const std::pair<const char*, const char*> converted[] = {
        {"T/a.json", "a"}, {"T/b.json", "b"}, {"T/B/c.json", "c"}, {"T/d.json", "d"}, {"T/E.json", "e"}};
    for (const auto& [result, value] : converted)
        EXPECT_EQ(TempDir::read(dir.path(result)), OneRecord(value)) << result;
    // QDir sorts by name ignoring case, hence E.json last; c.json is in T/B and so not listed
    // here.
    EXPECT_EQ(QDir(dir.path("T")).entryList({"*.json"}),
              QStringList({"a.json", "b.json", "d.json", "E.json"}));
}

// Each parameter gives a folder name and whether the folder scan enters it.
class ConvertCommandFolderNameTest : public testing::TestWithParam<FolderNameCase> {};

// The odd name sits between T and its files, with an inner folder below it, to check the whole
// subtree.
TEST_P(ConvertCommandFolderNameTest, AFolderPathFollowsTheScansRules) {
    TempDir dir;
    const QString folder = "T/" + QString::fromUtf16(GetParam().folder);
    dir.write(folder + "/x.csv", "k\nx");
    dir.write(folder + "/inner/y.csv", "k\ny");
    // The file at the end of the DeepFolder path must convert in every case, so passing over one
    // folder does not stop the rest of the scan.
    const QString deep = test::DeepFolder(dir.path(), "T/deep", 300);
    dir.write(deep + "/z.csv", "k\nz");
    const CommandResult run = RunCommand({"-q", dir.path("T")});
    // A folder that the scan passes over is named on standard error, and makes the run fail.
    EXPECT_EQ(run.status, GetParam().scanned ? 0 : 1) << run.err.toStdString();
    EXPECT_EQ(run.err.isEmpty(), GetParam().scanned) << run.err.toStdString();
    EXPECT_EQ(QFileInfo::exists(dir.path(folder + "/x.json")), GetParam().scanned);
    EXPECT_EQ(QFileInfo::exists(dir.path(folder + "/inner/y.json")), GetParam().scanned);
    EXPECT_EQ(TempDir::read(dir.path(deep + "/z.json")), OneRecord("z"));
}

// CaseName turns each case into a readable test name.
INSTANTIATE_TEST_SUITE_P(Names, ConvertCommandFolderNameTest, testing::ValuesIn(test::FolderNameCases()),
                         test::CaseName<test::FolderNameCase>);

} // namespace
