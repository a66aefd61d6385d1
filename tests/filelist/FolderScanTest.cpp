// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderScan.h"

#include "filelist/FailingFileSystem.h"
#include "filelist/ScanRuleCases.h"
#include "support/CaseNames.h"
#include "support/RecordingReporter.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tessaline;
using test::FailingFileSystem;
using test::FolderNameCase;
using test::RecordingReporter;
using test::TempDir;

namespace {

using tessaline::test::PrintTo;

// The tree A with B and C below it, D below B and E below C, one ".csv" file in each folder
// named after it. Breadth first, the folders come as A, B, C, D, E; depth first they would not.
class FolderScanTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* file : {"A/a.csv", "A/B/b.csv", "A/C/c.csv", "A/B/D/d.csv", "A/C/E/e.csv"})
            dir.write(file, "x");
    }

    // Built anew at each call, so a change a test makes to fs, reporter or yield before calling
    // folders() or files() is the one that call uses; '/' is the separator the scan works with.
    FolderScanContext context() { return {fs, reporter, yield, u'/'}; }

    // The collection for `folder`, relative to the temporary folder.
    QStringList folders(const QString& folder = "A", bool recurse = true) {
        // The collection starts as the chosen folder with a final separator, and
        // GetSubDirectories2016 adds to this same list, so the chosen folder comes first in every
        // result.
        QStringList collection{dir.path(folder) + "/"};
        GetSubDirectories2016(collection, recurse, context());
        return relative(collection);
    }

    QStringList files(const QString& folder = "A", QStringView pattern = u"*.csv") {
        return relative(ListFilesInTree(dir.path(folder), pattern, context()));
    }

    // Taken by value, so the caller's list stays as it was; the prefix includes the separator, so
    // results read "A/..." rather than "/A/...".
    QStringList relative(QStringList paths) const {
        const QString prefix = dir.path() + "/";
        for (QString& p : paths) {
            EXPECT_TRUE(p.startsWith(prefix)) << p.toStdString();
            p.remove(0, prefix.size());
        }
        return paths;
    }

    // Makes a symbolic link `name` pointing at `target`, both inside the temporary folder; a
    // failed ASSERT here ends only this helper, not the calling test.
    void link(const QString& target, const QString& name) {
        ASSERT_TRUE(QFile::link(dir.path(target), dir.path(name))) << name.toStdString();
    }

    TempDir dir;
    FailingFileSystem fs;
    RecordingReporter reporter;
    // Empty unless a test sets it; context() passes it to the scan.
    std::function<void()> yield;
};

TEST_F(FolderScanTest, CollectsLevelByLevel) {
    // The order A, B, C, D, E shows each level is collected in full before the next; with recurse
    // false the scan stops at the folders directly below A.
    EXPECT_EQ(folders(), QStringList({"A/", "A/B/", "A/C/", "A/B/D/", "A/C/E/"}));
    EXPECT_EQ(folders("A", false), QStringList({"A/", "A/B/", "A/C/"}));
    // Files come in the order of their folders, so they follow the same level-by-level order.
    EXPECT_EQ(files(), QStringList({"A/a.csv", "A/B/b.csv", "A/C/c.csv", "A/B/D/d.csv", "A/C/E/e.csv"}));
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(FolderScanTest, FolderWithAndWithoutFinalSeparatorGivesTheSamePaths) {
    const QStringList plain = files("A");
    // "A/" must give the same paths as "A", with no doubled separator in any of them.
    EXPECT_EQ(files("A/"), plain);
}

TEST_F(FolderScanTest, ScanningTwiceFindsEverythingAgain) {
    const QStringList first = files();
    EXPECT_EQ(first.size(), 5);
    // Asking again with the same fixture must find the same five files in the same order.
    EXPECT_EQ(files(), first);
}

TEST_F(FolderScanTest, WhichFilesAFolderContributes) {
    for (const char* name : {"~lock.csv", ".hidden.csv", "DATA.CSV", "notes.txt", "README", "~notes.txt"})
        dir.write(QStringLiteral("A/C/") + name, "x");
    QFile::setPermissions(dir.write("A/C/readonly.csv", "x"), QFile::ReadOwner);
    QFile::setPermissions(dir.write("A/C/.hiddenreadonly.csv", "x"), QFile::ReadOwner);
    link("A/a.csv", "A/C/link.csv");
    link("A/missing.csv", "A/C/dangling.csv");
    // ".config" is a hidden folder at the first level; it sorts before B and C, so its file comes
    // right after A's.
    dir.write("A/.config/f.csv", "x");

    // A hidden file is left out unless it has another attribute (read-only); a hidden folder is
    // scanned.
    EXPECT_EQ(files(), QStringList({"A/a.csv", "A/.config/f.csv", "A/B/b.csv", "A/C/.hiddenreadonly.csv",
                                    "A/C/c.csv", "A/C/DATA.CSV", "A/C/link.csv", "A/C/readonly.csv",
                                    "A/B/D/d.csv", "A/C/E/e.csv"}));
    // With "*.*", "README" is taken though it has no dot, while "~notes.txt" is still left out.
    // Within a folder, names are ordered without regard to case, so "DATA.CSV" falls between
    // "c.csv" and "link.csv".
    EXPECT_EQ(files("A/C", u"*.*"),
              QStringList({"A/C/.hiddenreadonly.csv", "A/C/c.csv", "A/C/DATA.CSV", "A/C/link.csv",
                           "A/C/notes.txt", "A/C/README", "A/C/readonly.csv", "A/C/E/e.csv"}));
}

class FolderNameTest : public FolderScanTest, public testing::WithParamInterface<FolderNameCase> {};

TEST_P(FolderNameTest, AFolderIsScannedWithEverythingBelowOrLeftOut) {
    const QString folder = QString::fromUtf16(GetParam().folder);
    // The folder gets a file of its own and one a level further down, so the check shows whether
    // everything below it shares its fate.
    dir.write("A/B/" + folder + "/x.csv", "x");
    dir.write("A/B/" + folder + "/inner/y.csv", "x");
    const QStringList found = files("A/B");
    EXPECT_EQ(found.contains("A/B/" + folder + "/x.csv"), GetParam().scanned)
        << found.join(' ').toStdString();
    EXPECT_EQ(found.contains("A/B/" + folder + "/inner/y.csv"), GetParam().scanned);
    // D, next to the tested folder, is found in every case; no case produces a report.
    EXPECT_TRUE(found.contains("A/B/D/d.csv"));
    EXPECT_TRUE(reporter.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Names, FolderNameTest, testing::ValuesIn(test::FolderNameCases()),
                         test::CaseName<test::FolderNameCase>);

TEST_F(FolderScanTest, OnACodePageFileSystemACharacterThePageLacksLeavesTheFolderOut) {
    for (const char* name : {"A/B/Отчёты/x.csv", "A/B/数据/x.csv", "A/B/Café/x.csv"})
        dir.write(QString::fromUtf8(name), "x");
    // Before the rules change, all three folders are collected.
    EXPECT_EQ(folders("A/B"), QStringList({"A/B/", "A/B/Café/", "A/B/D/", "A/B/Отчёты/", "A/B/数据/"}));
    // The three values are the name encoding, the longest path and the longest name. A path of
    // 4096 and a name of 255 are wide enough here, so only the encoding decides.
    fs.setNameRules({NameEncoding::CodePage, 4096, 255});
    // Only "Café" stays; the Cyrillic and Chinese folders are dropped.
    EXPECT_EQ(folders("A/B"), QStringList({"A/B/", "A/B/Café/", "A/B/D/"}));
}

TEST_F(FolderScanTest, LinksAreFollowedButNoFolderIsCollectedTwice) {
    dir.write("outside/o.csv", "x");
    link("A", "A/B/up");        // back to the top
    link("A/C", "A/C/E/self");  // back to an ancestor one level up
    link("A/B", "A/linkToB");   // a second way to a folder collected already
    link("outside", "A/C/out"); // somewhere new

    // Only "out" reaches a folder not collected yet, and it is collected under the link's path.
    // Its order after E follows from E sorting before "out" within C.
    EXPECT_EQ(folders(), QStringList({"A/", "A/B/", "A/C/", "A/B/D/", "A/C/E/", "A/C/out/"}));
    EXPECT_EQ(files(), QStringList({"A/a.csv", "A/B/b.csv", "A/C/c.csv", "A/B/D/d.csv", "A/C/E/e.csv",
                                    "A/C/out/o.csv"}));
}

TEST_F(FolderScanTest, ATreeDeeperThanWindowsPathLimitIsScannedToTheBottom) {
    // A chain of 40-character "n" folders below A/B/D, grown until the absolute path with its
    // separator reaches 300 characters.
    const QString deep = test::DeepFolder(dir.path(), "A/B/D", 300);
    dir.write(deep + "/deep.csv", "x");
    dir.write(deep + "/deeper/deepest.csv", "x");
    const QStringList found = files("A/B");
    EXPECT_TRUE(found.contains(deep + "/deep.csv"));
    // The deepest file belongs to the deepest level, so breadth-first order puts it last.
    EXPECT_EQ(found.last(), deep + "/deeper/deepest.csv");
}

TEST_F(FolderScanTest, AFolderAtThePathLimitIsCollectedButNotLookedInto) {
    // The limit counts bytes: the folder's two-byte letters take it past a limit that its
    // characters stay below.
    const QString atLimit = "A/B/D/ééééé";
    dir.write(atLimit + "/deep.csv", "x");
    dir.write(atLimit + "/deeper/deepest.csv", "x");
    const QString folder = dir.path(atLimit) + "/";
    // Five "é" are five characters but ten UTF-8 bytes. With the temporary path in one-byte
    // characters, the folder's byte length is folder.size() + 5, which is exactly this limit.
    fs.setNameRules({NameEncoding::Unicode, folder.size() + 5, 255});

    const QStringList found = files("A/B");
    EXPECT_TRUE(found.contains(atLimit + "/deep.csv"));
    EXPECT_FALSE(found.contains(atLimit + "/deeper/deepest.csv"));
    // Nothing from "deeper" follows, because the folder at the limit is kept but never listed.
    EXPECT_EQ(found.last(), atLimit + "/deep.csv");
}

TEST_F(FolderScanTest, ANameLongerThanTheFileSystemsLongestIsLeftOut) {
    for (const char* name : {"A/B/tenletters/x.csv", "A/B/elevenchars/x.csv", "A/B/Отчёты/x.csv"})
        dir.write(QString::fromUtf8(name), "x");
    // "Отчёты" has six characters in twelve bytes.
    fs.setNameRules({NameEncoding::Unicode, 4096, 10});
    // "tenletters" is 10 bytes and stays. "elevenchars" is 11 bytes and "Отчёты" is 12, so both
    // exceed the limit of 10 and are left out.
    EXPECT_EQ(folders("A/B"), QStringList({"A/B/", "A/B/D/", "A/B/tenletters/"}));
}

TEST_F(FolderScanTest, YieldsBeforeLookingIntoAFolder) {
    // Whatever the event loop does meanwhile, such as a folder taken away, the scan finds as it is.
    int yields = 0;
    // Counts every call but removes B only on the first, so later yields leave the tree alone.
    yield = [&] {
        if (++yields == 1)
            QDir(dir.path("A/B")).removeRecursively();
    };
    // B and D are missing and nothing is reported, so a folder gone by the time it is looked into
    // is dropped quietly.
    EXPECT_EQ(files(), QStringList({"A/a.csv", "A/C/c.csv", "A/C/E/e.csv"}));
    // At least once before each folder is looked into and once before each is kept.
    EXPECT_GE(yields, 3 + 2);
    EXPECT_TRUE(reporter.reports.empty());
}

// An attribute value to give folder B, and whether B, with D below it, should still be collected.
struct ExclusionCase {
    int value;
    bool scanned;
};

// Lets gtest print a case as its attribute value in test names and failure messages.
void PrintTo(const ExclusionCase& c, std::ostream* os) {
    *os << "attributes " << c.value;
}

class FolderAttributesTest : public FolderScanTest, public testing::WithParamInterface<ExclusionCase> {};

TEST_P(FolderAttributesTest, OnlyExactlyHiddenSystemFoldersAreLeftOut) {
    fs.setAttributes(dir.path("A/B"), GetParam().value);
    const QStringList expected = GetParam().scanned ? QStringList({"A/", "A/B/", "A/C/", "A/B/D/", "A/C/E/"})
                                                    : QStringList({"A/", "A/C/", "A/C/E/"});
    EXPECT_EQ(folders(), expected);
}

// Only 22 and 1046 leave B out; each other value keeps it, including 23 and 1047, which differ
// from those two by one.
INSTANTIATE_TEST_SUITE_P(Values, FolderAttributesTest,
                         testing::Values(ExclusionCase{22, false}, ExclusionCase{1046, false},
                                         ExclusionCase{16, true}, ExclusionCase{18, true},
                                         ExclusionCase{20, true}, ExclusionCase{23, true},
                                         ExclusionCase{54, true}, ExclusionCase{1040, true},
                                         ExclusionCase{1042, true}, ExclusionCase{1047, true}));

TEST_F(FolderScanTest, TheChosenFolderStaysWhateverItsAttributes) {
    fs.setAttributes(dir.path("A"), 22);
    // A itself stays and its own file is taken, but no folder below it is collected.
    EXPECT_EQ(folders(), QStringList({"A/"}));
    EXPECT_EQ(files(), QStringList({"A/a.csv"}));

    // A root folder is looked into even as a hidden system folder, and kept when found.
    fs.setRoot(dir.path("A"));
    // Once A is marked a root, its value 22 no longer stops the scan below it. B is a root too, so
    // 1046 does not leave it out either.
    fs.setRoot(dir.path("A/B"));
    fs.setAttributes(dir.path("A/B"), 1046);
    EXPECT_EQ(folders(), QStringList({"A/", "A/B/", "A/C/", "A/B/D/", "A/C/E/"}));
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(FolderScanTest, FolderThatCannotBeListedIsDroppedSilently) {
    const struct {
        int number;
        QStringList expected;
    } cases[] = {
        {FileSystemFailure::kPermissionDenied, {"A/", "A/C/", "A/C/E/"}},
        {FileSystemFailure::kPathNotFound, {"A/", "A/C/", "A/C/E/"}},
        // Any other failure leaves the folder collected, but nothing below it is found.
        {FileSystemFailure::kOtherFailure, {"A/", "A/B/", "A/C/", "A/C/E/"}},
        {57, {"A/", "A/B/", "A/C/", "A/C/E/"}},
    };
    for (const auto& c : cases) {
        // A fresh file system for each case, so one case's listing failure does not carry into the
        // next.
        FailingFileSystem failing;
        failing.failListing(dir.path("A/B"), c.number);
        QStringList collection{dir.path("A") + "/"};
        // The context is built here with an empty yield, because this scan uses the local file
        // system rather than the fixture's.
        GetSubDirectories2016(collection, true, {failing, reporter, {}, u'/'});
        // Streaming c.number names the failing case in the message.
        EXPECT_EQ(relative(collection), c.expected) << c.number;
    }
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(FolderScanTest, EveryFolderOfALevelThatCannotBeListedIsDropped) {
    fs.failListing(dir.path("A/B"), FileSystemFailure::kPermissionDenied);
    fs.failListing(dir.path("A/C"), FileSystemFailure::kPathNotFound);
    // With both folders of the first level failing, only A and its own file remain.
    EXPECT_EQ(folders(), QStringList({"A/"}));
    EXPECT_EQ(files(), QStringList({"A/a.csv"}));

    // The earlier failures stay in place. Once A fails too, even the chosen folder is dropped and
    // both results are empty, still without a report.
    fs.failListing(dir.path("A"), FileSystemFailure::kPermissionDenied);
    EXPECT_EQ(folders(), QStringList());
    EXPECT_EQ(files(), QStringList());
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(FolderScanTest, FailuresOutsideTheLocalRuleAreReported) {
    // B comes first in its level, before any folder of the level was looked into: its failure is
    // reported, and again when the folders found are kept. It is not kept, nor anything below it.
    fs.failAttributes(dir.path("A/B"), 57);
    EXPECT_EQ(folders(), QStringList({"A/", "A/C/", "A/C/E/"}));

    // ASSERT so the loop below runs only when exactly these two reports were made.
    ASSERT_EQ(reporter.steps(), std::vector<int>({112, 158}));
    for (const auto& report : reporter.reports) {
        EXPECT_EQ(report.source, QString::fromUtf16(kFolderScanSource));
        EXPECT_EQ(report.description, "Failure 57");
    }
}

TEST_F(FolderScanTest, AFolderFailingAfterTheFirstOneIsDroppedWithoutReport) {
    fs.failAttributes(dir.path("A/C"), FileSystemFailure::kPathNotFound);
    EXPECT_EQ(folders(), QStringList({"A/", "A/B/", "A/B/D/"}));
    fs.failAttributes(dir.path("A/C"), 57);
    // Passed over: C stays in its level, not looked into, and is then reported when kept.
    EXPECT_EQ(folders(), QStringList({"A/", "A/B/", "A/B/D/"}));
    // The first scan, with the folder not found, reported nothing, so this single step comes from
    // the second scan.
    EXPECT_EQ(reporter.steps(), std::vector<int>({158}));
}

TEST_F(FolderScanTest, WhatItTakesAndWhatItPassesOverIsToldToWhoeverAsks) {
    fs.failListing(dir.path("A/B"), FileSystemFailure::kPermissionDenied);
    dir.write("A/C/what?/w.csv", "x");
    link("A/C/missing", "A/C/gone.csv");
    // A named pipe whose name matches "*.csv" but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path("A/C/pipe.csv")).constData(), 0600), 0);

    const QStringList without = files();
    std::vector<std::pair<QString, QString>> told;
    FolderScanContext scan = context();
    scan.reportLeftOut = [&](const QString& path, const QString& description) {
        // Stores paths relative to the temporary folder, to compare with the expected list below.
        told.emplace_back(relative({path}).value(0), description);
    };
    QStringList taken;
    scan.fileTaken = [&](const QString& path) { taken << path; };
    const QStringList with = ListFilesInTree(dir.path("A"), u"*.csv", scan);
    // Adding the callbacks changes nothing in what is found. fileTaken sees each file exactly as
    // returned and in the same order.
    EXPECT_EQ(relative(with), without);
    EXPECT_EQ(taken, with);

    // Listed in scan order. The unlistable folder keeps its final separator, while "what?" is
    // named without one.
    const std::vector<std::pair<QString, QString>> expected = {
        {"A/B/", "Failure 70"},
        {"A/C/what?", "The folder scan takes no folder name with \"?\" or a control character"},
        {"A/C/gone.csv", "No such file or directory"},
        {"A/C/pipe.csv", "Not a regular file"},
    };
    EXPECT_EQ(told, expected);
    EXPECT_TRUE(reporter.reports.empty());
}

} // namespace
