// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystem.h"
#include "FileNames.h"

#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessaline;
using test::TempDir;

namespace {

// On failure the ASSERT ends only this helper, not the test that called it.
void makeLink(const QString& target, const QString& link) {
    ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
}

void makeFolder(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

// Runs call and returns the number of the FileSystemFailure it throws, checking that the failure
// also carries a description. It returns -1 when nothing is thrown and lets any other exception
// through.
int failureNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const FileSystemFailure& failure) {
        EXPECT_FALSE(failure.description().isEmpty());
        return failure.number();
    }
    return -1;
}

// Each value is built from bits that the table itself shows. A plain file is 32 and a folder 16, a
// leading dot adds 2, missing write permission adds 1, and a link adds 1024 to its target's value.
// So a file link is 1056, a dot-named link to a folder is 1042, and a dangling link is 1024 alone.
// Trailing separators do not change a folder's value.
TEST(LocalFileSystem, AttributesInWindowsValues) {
    TempDir dir;
    dir.write("plain.csv", "x");
    dir.write(".hidden.csv", "x");
    QFile::setPermissions(dir.write("readonly.csv", "x"), QFile::ReadOwner | QFile::ReadGroup);
    QFile::setPermissions(dir.write(".hiddenreadonly.csv", "x"), QFile::ReadOwner);
    makeFolder(dir.path("folder"));
    makeFolder(dir.path(".hiddenfolder"));
    makeFolder(dir.path("readonlyfolder"));
    QFile::setPermissions(dir.path("readonlyfolder"), QFile::ReadOwner | QFile::ExeOwner);
    makeLink(dir.path("plain.csv"), dir.path("filelink.csv"));
    makeLink(dir.path("folder"), dir.path("folderlink"));
    makeLink(dir.path("missing"), dir.path("dangling"));
    makeLink(dir.path("folder"), dir.path(".hiddenlink"));

    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {"plain.csv", 32},      {".hidden.csv", 34},    {"readonly.csv", 33},  {".hiddenreadonly.csv", 35},
        {"folder", 16},         {"folder/", 16},        {".hiddenfolder", 18}, {".hiddenfolder//", 18},
        {"readonlyfolder", 17}, {"filelink.csv", 1056}, {"folderlink", 1040},  {"folderlink/", 1040},
        {".hiddenlink", 1042},  {"dangling", 1024},
    };
    LocalFileSystem fs;
    for (const auto& c : cases)
        EXPECT_EQ(fs.attributes(dir.path(c.name)), c.expected) << c.name;
    // The root has no name, so it is never hidden; system is never set.
    EXPECT_EQ(fs.attributes("/") & (kAttributeDirectory | kAttributeHidden | kAttributeSystem),
              kAttributeDirectory);
    QFile::setPermissions(dir.path("readonlyfolder"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A missing path, the empty path and a path that runs through a file all fail as path not found,
// from attributes, subFolders, fileNames and folderId alike.
TEST(LocalFileSystem, FailuresCarryTheirNumbers) {
    TempDir dir;
    const QString file = dir.write("file.csv", "x");
    LocalFileSystem fs;
    const QString missing = dir.path("missing");
    EXPECT_EQ(failureNumber([&] { fs.attributes(missing); }), FileSystemFailure::kPathNotFound);
    EXPECT_EQ(failureNumber([&] { fs.attributes(""); }), FileSystemFailure::kPathNotFound);
    EXPECT_EQ(failureNumber([&] { fs.attributes(file + "/inner"); }), FileSystemFailure::kPathNotFound);
    EXPECT_EQ(failureNumber([&] { fs.subFolders(missing); }), FileSystemFailure::kPathNotFound);
    EXPECT_EQ(failureNumber([&] { fs.subFolders(file); }), FileSystemFailure::kPathNotFound);
    EXPECT_EQ(failureNumber([&] { fs.fileNames(missing + "/", u"*.*"); }), FileSystemFailure::kPathNotFound);
    EXPECT_EQ(failureNumber([&] { fs.folderId(missing); }), FileSystemFailure::kPathNotFound);
}

// A folder with no permission bits makes both listings fail as permission denied. The test is
// skipped for root, whom the bits do not stop.
TEST(LocalFileSystem, ListingWithoutPermissionFailsWith70) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits deny nothing to root";
    TempDir dir;
    makeFolder(dir.path("locked/inner"));
    QFile::setPermissions(dir.path("locked"), QFileDevice::Permissions{});
    LocalFileSystem fs;
    EXPECT_EQ(failureNumber([&] { fs.subFolders(dir.path("locked")); }),
              FileSystemFailure::kPermissionDenied);
    EXPECT_EQ(failureNumber([&] { fs.fileNames(dir.path("locked"), u"*"); }),
              FileSystemFailure::kPermissionDenied);
    // Restores the owner's permissions; without them nothing inside locked could be removed.
    QFile::setPermissions(dir.path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Repeated separators still name the root, while another folder with a trailing separator and the
// empty path do not.
TEST(LocalFileSystem, RootFolder) {
    LocalFileSystem fs;
    EXPECT_TRUE(fs.isRootFolder("/"));
    EXPECT_TRUE(fs.isRootFolder("//"));
    EXPECT_FALSE(fs.isRootFolder("/tmp/"));
    EXPECT_FALSE(fs.isRootFolder(""));
}

std::vector<QString> names(const std::vector<SubFolder>& folders) {
    std::vector<QString> out;
    for (const auto& f : folders)
        out.push_back(f.name);
    return out;
}

// Only folders and links to folders are listed, hidden ones included; files and the dangling link
// are left out. "A" and "a" are two folders with different ids.
TEST(LocalFileSystem, SubFoldersInNameOrderWithoutRegardToCase) {
    TempDir dir;
    for (const char* name : {"b", "A", "c", "_x", "a", "B2", ".hidden"})
        makeFolder(dir.path(name));
    dir.write("file", "x");
    dir.write("Aa.csv", "x");
    makeLink(dir.path("c"), dir.path("linkToC"));
    makeLink(dir.path("nowhere"), dir.path("Dangling"));

    LocalFileSystem fs;
    const auto folders = fs.subFolders(dir.path() + "/");
    // Compared as upper case, as the Windows file system orders its names: "_" sorts after letters.
    const std::vector<QString> expected = {".hidden", "A", "a", "b", "B2", "c", "linkToC", "_x"};
    EXPECT_EQ(names(folders), expected);
    // A link reaches the same folder as its target.
    EXPECT_EQ(folders[6].id, fs.folderId(dir.path("c")));
    EXPECT_NE(folders[1].id, folders[2].id);
}

// Patterns ignore case, the folder named folder.csv is left out and a link to a file is kept.
// "*.csv" needs the name to end there, "*.*" also matches a name without a dot, and "?" matches
// exactly one character. Names come back ordered without regard to case.
TEST(LocalFileSystem, FileNamesMatchThePatternAndLeaveFoldersOut) {
    TempDir dir;
    for (const char* name : {"b.csv", "DATA.CSV", "a.csv", "notes.txt", "README", ".hidden.csv", "x.csvx"})
        dir.write(name, "x");
    makeFolder(dir.path("folder.csv"));
    makeLink(dir.path("a.csv"), dir.path("link.csv"));

    LocalFileSystem fs;
    EXPECT_EQ(fs.fileNames(dir.path() + "/", u"*.csv"),
              QStringList({".hidden.csv", "a.csv", "b.csv", "DATA.CSV", "link.csv"}));
    EXPECT_EQ(fs.fileNames(dir.path(), u"*.*"), QStringList({".hidden.csv", "a.csv", "b.csv", "DATA.CSV",
                                                             "link.csv", "notes.txt", "README", "x.csvx"}));
    EXPECT_EQ(fs.fileNames(dir.path(), u"?.csv"), QStringList({"a.csv", "b.csv"}));
}

// Any regular file counts, even one with no read permission or one reached through a link.
// Folders, the named pipe made by mkfifo, missing paths and the empty path do not count.
TEST(LocalFileSystem, ExistingFile) {
    TempDir dir;
    const QString file = dir.write("file.csv", "x");
    const QString hidden = dir.write(".hidden.csv", "x");
    const QString readonly = dir.write("readonly.csv", "x");
    QFile::setPermissions(readonly, QFile::ReadOwner);
    const QString unreadable = dir.write("unreadable.csv", "x");
    QFile::setPermissions(unreadable, QFileDevice::Permissions{});
    makeLink(file, dir.path("link.csv"));
    makeFolder(dir.path("folder.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path("pipe.csv")).constData(), 0600), 0);

    LocalFileSystem fs;
    for (const QString& yes : {file, hidden, readonly, unreadable, dir.path("link.csv")})
        EXPECT_TRUE(fs.isExistingFile(yes)) << yes.toStdString();
    for (const QString& no :
         {dir.path("folder.csv"), dir.path("missing.csv"), dir.path("pipe.csv"), QString()})
        EXPECT_FALSE(fs.isExistingFile(no)) << no.toStdString();
}

// The file and folder are made with POSIX calls from raw bytes that are not valid UTF-8. The
// listed names must turn back into the same bytes through EncodeFileName, and attributes and
// folderId must work from them, so a listed name reaches the entry on disk.
TEST(LocalFileSystem, NamesThatAreNotUtf8AreListedAsTheyCanBeOpened) {
    TempDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    for (const QByteArray& name : {QByteArray("caf\xE9.csv"), QByteArray("sub\xFF")}) {
        const QByteArray path = folder + '/' + name;
        // close of creat's result and mkdir both return 0 on success, so a failure to create
        // either entry stops the test here.
        ASSERT_EQ(name.endsWith(".csv") ? ::close(::creat(path.constData(), 0600))
                                        : ::mkdir(path.constData(), 0700),
                  0);
    }
    LocalFileSystem fs;
    const QStringList files = fs.fileNames(dir.path(), u"*.csv");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(EncodeFileName(files[0]), QByteArray("caf\xE9.csv"));
    EXPECT_TRUE(fs.isExistingFile(dir.path() + '/' + files[0]));
    const auto folders = fs.subFolders(dir.path());
    ASSERT_EQ(folders.size(), 1u);
    // The folder's value is exactly the directory bit, with no other attribute set.
    EXPECT_EQ(fs.attributes(dir.path() + '/' + folders[0].name), kAttributeDirectory);
    EXPECT_EQ(fs.folderId(dir.path() + '/' + folders[0].name), folders[0].id);
}

// Case is ignored and "*" may match nothing, so ".csv" matches "*.csv"; "*.*" and "a.*" also match
// names without a dot. "?" takes one character, an emoji's surrogate pair included, and ";"
// separates patterns of which any may match. For "*ab?" against "abcabd", the "*" has to reach
// past the first "ab".
TEST(MatchesWildcard, WindowsRules) {
    const struct {
        const char16_t* name;
        const char16_t* pattern;
        bool matches;
    } cases[] = {
        {u"data.csv", u"*.csv", true},
        {u"DATA.CSV", u"*.csv", true},
        {u"data.Csv", u"*.CSV", true},
        {u"straße.csv", u"*.CSV", true},
        {u"data.csvx", u"*.csv", false},
        {u"data.csv.bak", u"*.csv", false},
        {u"csv", u"*.csv", false},
        {u".csv", u"*.csv", true},
        {u"a.b.csv", u"*.csv", true},
        {u"README", u"*.*", true},
        {u"notes.txt", u"*.*", true},
        {u"", u"*", true},
        {u"a", u"a.*", true},
        {u"a.txt", u"a.*", true},
        {u"ab", u"a.*", false},
        {u"abc", u"a?c", true},
        {u"ac", u"a?c", false},
        {u"abbc", u"a?c", false},
        {u"Ωmega", u"?MEGA", true},
        {u"\U0001F600.csv", u"?.csv", true},
        {u"abcabd", u"*ab?", true},
        {u"abcabd", u"*ab", false},
        {u"aXbXc", u"a*b*c", true},
        {u"aXbX", u"a*b*c", false},
        {u"a.csv", u"*.csv;*.csv.gz", true},
        {u"A.CSV.GZ", u"*.csv;*.csv.gz", true},
        {u"a.csv.xz", u"*.csv;*.csv.gz", false},
        {u"a.gz", u"*.csv;*.csv.gz", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesWildcard(QStringView(c.name), QStringView(c.pattern)), c.matches)
            << QString::fromUtf16(c.name).toStdString() << " ~ "
            << QString::fromUtf16(c.pattern).toStdString();
}

} // namespace
