#include "ConvertCommand.h"

#include "filelist/FailingFileSystem.h"
#include "filelist/ScanRuleCases.h"
#include "support/TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>

using namespace tessaline;
using test::FailingFileSystem;
using test::FolderNameCase;
using test::TempDir;

namespace {

const QByteArray kOutput = "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"b\" : \"2\"\r\n\t}\r\n}";

// Runs the command with its output streams captured.
struct CommandResult {
    int status;
    QByteArray out;
    QByteArray err;
};

CommandResult RunCommand(QStringList args, FileSystem* fs = nullptr) {
    args.prepend("tessaline-convert");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = fs ? RunConvertCommand(args, *fs, out, err) : RunConvertCommand(args, out, err);
    auto slurp = [](std::FILE* f) {
        QByteArray bytes;
        std::rewind(f);
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            bytes.append(buf, qsizetype(n));
        std::fclose(f);
        return bytes;
    };
    return {status, slurp(out), slurp(err)};
}

TEST(ConvertCommand, ConvertsBesideByDefaultAndIntoAFolder) {
    TempDir dir;
    const QString a = dir.write("a.csv", "a,b\n1,2");
    const QString b = dir.write("sub/b.txt", "a;b\n1;2");
    CommandResult run = RunCommand({a});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(TempDir::read(dir.path("a.json")), kOutput);

    QDir(dir.path()).mkdir("out");
    run = RunCommand({"-q", "-d", "semicolon", "-o", dir.path("out"), b});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(TempDir::read(dir.path("out/b.json")), kOutput);
    EXPECT_TRUE(run.err.isEmpty());
}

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
        {{"-d", "tab", "--other", "::"}, "a::b\n1::2"},
    };
    for (const auto& c : cases) {
        const QString input = dir.write("in.csv", c.input);
        const CommandResult run = RunCommand(c.options + QStringList{input});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(TempDir::read(dir.path("in.json")), kOutput) << c.options.join(' ').toStdString();
    }
    const QString input = dir.write("in.csv", "a,b\n1,2");
    EXPECT_EQ(RunCommand({"--other", "", input}).status, 0);
    EXPECT_EQ(TempDir::read(dir.path("in.json")), "{\r\n\t{\r\n\t\"a,b\" : \"1,2\"\r\n\t}\r\n}");
}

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

TEST(ConvertCommand, AFolderConvertsTheCsvFilesOfItsTree) {
    TempDir dir;
    dir.write("T/a.csv", "k\nT");
    dir.write("T/B/b.csv", "k\nB");
    dir.write("T/B/D/d.csv", "k\nD");
    dir.write("T/C/c.csv", "k\nC");
    for (const char* left : {"T/notes.txt", "T/~lock.csv", "T/.hidden.csv"})
        dir.write(left, "k\nx");
    const QString single = dir.write("single.txt", "k\nS");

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
    // Four inputs of one name write one output in turn: the last one converted stays. Level by
    // level the folders come as T, B, C, D; depth first D would come before C.
    TempDir dir;
    for (const char* folder : {"T", "T/B", "T/C", "T/B/D"})
        dir.write(QStringLiteral("%1/x.csv").arg(folder), "k\n" + QByteArray(folder).right(1));
    QDir(dir.path()).mkdir("out");
    const CommandResult run = RunCommand({"-q", "-o", dir.path("out"), dir.path("T")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(TempDir::read(dir.path("out/x.json")), OneRecord("D"));
}

TEST(ConvertCommand, AFailedFolderScanIsPrintedAndTheRestConverted) {
    TempDir dir;
    dir.write("T/a.csv", "k\nT");
    dir.write("T/B/b.csv", "k\nB");
    FailingFileSystem fs;
    fs.failAttributes(dir.path("T"), 57);
    const CommandResult run = RunCommand({"-q", dir.path("T")}, &fs);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tessaline-convert: " + dir.path("T").toLocal8Bit() + ": Failure 57\n");
    // The folder whose attributes could not be read keeps its own files, but is not looked into.
    EXPECT_EQ(TempDir::read(dir.path("T/a.json")), OneRecord("T"));
    EXPECT_FALSE(QFileInfo::exists(dir.path("T/B/b.json")));
}

TEST(ConvertCommand, UsageErrors) {
    TempDir dir;
    const QString a = dir.write("a.csv", "a,b\n1,2");
    CommandResult run = RunCommand({"-o", dir.path("missing"), a});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "Folder does not exist. Please select another folder.\n");
    EXPECT_FALSE(QFileInfo::exists(dir.path("a.json")));

    EXPECT_EQ(RunCommand({"-d", "pipe", a}).status, 2);
    EXPECT_EQ(RunCommand({"--no-such-option", a}).status, 2);
    EXPECT_EQ(RunCommand({}).status, 2);
    EXPECT_EQ(RunCommand({"-o", dir.path(), "--beside", a}).status, 2);
    EXPECT_FALSE(QFileInfo::exists(dir.path("a.json")));
}

TEST(ConvertCommand, HelpAndVersion) {
    const CommandResult help = RunCommand({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("--other"));
    const CommandResult version = RunCommand({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("tessaline-convert "));
}

class ConvertCommandFolderNameTest : public testing::TestWithParam<FolderNameCase> {};

TEST_P(ConvertCommandFolderNameTest, AFolderPathFollowsTheScansRules) {
    TempDir dir;
    const QString folder = "T/" + QString::fromUtf16(GetParam().folder);
    dir.write(folder + "/x.csv", "k\nx");
    dir.write(folder + "/inner/y.csv", "k\ny");
    const QString deep = test::DeepFolder(dir.path(), "T/deep", 300);
    dir.write(deep + "/z.csv", "k\nz");
    const CommandResult run = RunCommand({"-q", dir.path("T")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(QFileInfo::exists(dir.path(folder + "/x.json")), GetParam().scanned);
    EXPECT_EQ(QFileInfo::exists(dir.path(folder + "/inner/y.json")), GetParam().scanned);
    EXPECT_EQ(TempDir::read(dir.path(deep + "/z.json")), OneRecord("z"));
}

INSTANTIATE_TEST_SUITE_P(Names, ConvertCommandFolderNameTest, testing::ValuesIn(test::FolderNameCases()),
                         test::FolderNameCaseName);

} // namespace
