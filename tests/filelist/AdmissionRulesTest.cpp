// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdmissionRules.h"

#include "filelist/FailingFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tessaline;
using test::FailingFileSystem;
using test::TempDir;

namespace {

// Only a failing attribute read makes a name bad here. The readable file, the folder with or
// without a trailing separator and the Greek name all pass, while a missing file, a path inside a
// file and the empty path do not.
TEST(NameHasBadCharacters, TrueWhenTheAttributesCannotBeRead) {
    TempDir dir;
    const QString file = dir.write("data.csv", "x");
    const QString odd = dir.write("Ωmega.csv", "x");
    FailingFileSystem fs;
    EXPECT_FALSE(NameHasBadCharacters(fs, file));
    EXPECT_FALSE(NameHasBadCharacters(fs, dir.path()));
    EXPECT_FALSE(NameHasBadCharacters(fs, dir.path() + "/"));
    EXPECT_FALSE(NameHasBadCharacters(fs, odd));
    EXPECT_TRUE(NameHasBadCharacters(fs, dir.path("missing.csv")));
    EXPECT_TRUE(NameHasBadCharacters(fs, file + "/inner.csv"));
    EXPECT_TRUE(NameHasBadCharacters(fs, QString()));

    // An interface that takes paths in the 8-bit code page cannot name this file at all.
    fs.failAttributes(odd, FileSystemFailure::kPathNotFound);
    EXPECT_TRUE(NameHasBadCharacters(fs, odd));
    // A different failure number has the same effect: any throw from the attribute read makes the
    // name bad.
    fs.failAttributes(file, FileSystemFailure::kOtherFailure);
    EXPECT_TRUE(NameHasBadCharacters(fs, file));
}

// The message is the path, two carriage returns, then the sentence.
TEST(BadCharactersMessage, ExactText) {
    EXPECT_EQ(BadCharactersMessage("/in/Ωmega.csv"),
              QString("/in/Ωmega.csv\r\rwas not added because it has bad characters in the filename."));
}

TEST(IsExistingFile, FilesOnly) {
    TempDir dir;
    const QString hidden = dir.write(".hidden.csv", "x");
    LocalFileSystem fs;
    EXPECT_TRUE(IsExistingFile(fs, hidden));
    EXPECT_FALSE(IsExistingFile(fs, dir.path()));
    EXPECT_FALSE(IsExistingFile(fs, dir.path("missing.csv")));
}

// A folder with a mix of files that the lister keeps and leaves out.
class ListFilesInFolderTest : public testing::Test {
protected:
    // The folder holds matching files in mixed case, a "~" file, a hidden file, a read-only file,
    // a text file, a folder named like a csv file and a link to a missing file.
    void SetUp() override {
        for (const char* name : {"b.csv", "A.CSV", "~lock.csv", ".hidden.csv", "notes.txt"})
            dir.write(name, "x");
        QFile::setPermissions(dir.write("readonly.csv", "x"), QFile::ReadOwner);
        QDir().mkpath(dir.path("folder.csv"));
        QFile::link(dir.path("gone.csv"), dir.path("dangling.csv"));
    }
    TempDir dir;
    FailingFileSystem fs;
};

TEST_F(ListFilesInFolderTest, ExistingFilesThatMatchInListingOrder) {
    // "~" files are the callers' business; the lister keeps them.
    const QStringList expected = {".hidden.csv", "A.CSV", "b.csv", "readonly.csv", "~lock.csv"};
    // The folder named folder.csv and the dangling link are left out. A trailing separator on the
    // folder gives the same list, and "*.*" adds notes.txt.
    EXPECT_EQ(ListFilesInFolder(fs, dir.path(), u"*.csv", u'/'), expected);
    EXPECT_EQ(ListFilesInFolder(fs, dir.path() + "/", u"*.csv", u'/'), expected);
    EXPECT_EQ(ListFilesInFolder(fs, dir.path(), u"*.*", u'/'),
              QStringList({".hidden.csv", "A.CSV", "b.csv", "notes.txt", "readonly.csv", "~lock.csv"}));
}

// A pattern with no match, a missing folder, a file given as the folder, an empty folder and a
// failing listing all give an empty list rather than an exception.
TEST_F(ListFilesInFolderTest, NothingToList) {
    EXPECT_TRUE(ListFilesInFolder(fs, dir.path(), u"*.json").isEmpty());
    EXPECT_TRUE(ListFilesInFolder(fs, dir.path("missing"), u"*.*").isEmpty());
    EXPECT_TRUE(ListFilesInFolder(fs, dir.path("b.csv"), u"*.*").isEmpty());
    QDir().mkpath(dir.path("empty"));
    EXPECT_TRUE(ListFilesInFolder(fs, dir.path("empty"), u"*.*").isEmpty());
    fs.failListing(dir.path(), FileSystemFailure::kPermissionDenied);
    EXPECT_TRUE(ListFilesInFolder(fs, dir.path(), u"*.csv").isEmpty());
}

// All 101 names come back, and the three-digit padding makes their listed order the order in which
// they were made.
TEST(ListFilesInFolder, MoreThanAHundredFiles) {
    TempDir dir;
    QStringList expected;
    for (int i = 1; i <= 101; ++i) {
        const QString name = QStringLiteral("f%1.csv").arg(i, 3, 10, QChar(u'0'));
        dir.write(name, "x");
        expected << name;
    }
    LocalFileSystem fs;
    EXPECT_EQ(ListFilesInFolder(fs, dir.path(), u"*.csv"), expected);
}

// In both modes control characters, '?', the euro sign and curly quotes are unsafe, while letters
// from 160 to 255 are not. Only the code-page mode also rejects what the page cannot hold, such as
// Greek, Cyrillic, Chinese and emoji.
TEST(HasUnsafeCharacters, ControlCharactersAndWhatTheCodePageLacks) {
    const struct {
        const char16_t* name;
        bool unsafeInUnicode;
        bool unsafeInCodePage;
    } cases[] = {
        {u"", false, false},
        {u"Plain folder", false, false},
        {u"Café déjà vu ÿ", false, false}, // codes 160 to 255
        {u"Price €100", true, true},       // the page holds "€", but at code 128
        {u"“quoted”", true, true},         // codes 147 and 148
        {u"what?", true, true},
        {u"tab\there", true, true},
        {u"line\nbreak", true, true},
        {u"\u007F", true, true},
        {u"\u0081", true, true}, // one of the five codes that the page leaves unassigned
        {u"\u0085", true, true}, // a control character that the page lacks
        {u"Ωmega", false, true},
        {u"Отчёты", false, true},
        {u"数据", false, true},
        {u"emoji \U0001F600", false, true},
    };
    for (const auto& c : cases) {
        const QStringView name(c.name);
        EXPECT_EQ(HasUnsafeCharacters(name, NameEncoding::Unicode), c.unsafeInUnicode)
            << name.toString().toStdString();
        EXPECT_EQ(HasUnsafeCharacters(name, NameEncoding::CodePage), c.unsafeInCodePage)
            << name.toString().toStdString();
    }
}

// The match is on exact text: case, a trailing space and a doubled separator all make a
// difference. A repeated entry does no harm, and an empty list holds not even the empty path.
TEST(ListContainsPath, ExactTextOnly) {
    const QStringList texts = {"/in/a.csv", "/in/B.csv", "/in/a.csv"};
    EXPECT_TRUE(ListContainsPath(texts, u"/in/a.csv"));
    EXPECT_TRUE(ListContainsPath(texts, u"/in/B.csv"));
    EXPECT_FALSE(ListContainsPath(texts, u"/in/b.csv"));
    EXPECT_FALSE(ListContainsPath(texts, u"/in/a.csv "));
    EXPECT_FALSE(ListContainsPath(texts, u"/in//a.csv"));
    EXPECT_FALSE(ListContainsPath({}, u""));
}

} // namespace
