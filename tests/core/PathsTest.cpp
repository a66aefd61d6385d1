// SPDX-License-Identifier: GPL-3.0-or-later
#include "Paths.h"
#include "Failure.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tessaline;

namespace {

// Pairs a path with the result the function under test must give; each table loops over an array
// of these and prints the path when a check fails.
struct PathCase {
    QString path;
    QString expected;
};

// The separator picks the form; with kPosix a backslash is an ordinary character, so "a\b" is one
// whole name.
const QChar kWin = u'\\';
const QChar kPosix = u'/';

// The name is what follows the last separator: a path ending in one gives an empty name, and a
// path without one comes back whole.
TEST(GetFileName, BothForms) {
    const PathCase windows[] = {
        {"C:\\in\\data.csv", "data.csv"}, {"data.csv", "data.csv"}, {"C:\\in\\", ""}, {"", ""}};
    for (const auto& c : windows)
        EXPECT_EQ(GetFileName(c.path, kWin), c.expected) << c.path.toStdString();
    const PathCase posix[] = {
        {"/in/data.csv", "data.csv"}, {"data.csv", "data.csv"}, {"/in/", ""}, {"a\\b", "a\\b"}};
    for (const auto& c : posix)
        EXPECT_EQ(GetFileName(c.path, kPosix), c.expected) << c.path.toStdString();
}

// The folder part keeps its trailing separator, a bare name has an empty one, and a share path
// keeps both leading backslashes.
TEST(GetFolderPart, BothForms) {
    const PathCase windows[] = {
        {"C:\\in\\data.csv", "C:\\in\\"}, {"data.csv", ""}, {"\\\\srv\\share\\d.csv", "\\\\srv\\share\\"}};
    for (const auto& c : windows)
        EXPECT_EQ(GetFolderPart(c.path, kWin), c.expected) << c.path.toStdString();
    EXPECT_EQ(GetFolderPart(u"/in/data.csv", kPosix), "/in/");
    EXPECT_EQ(GetFolderPart(u"/data.csv", kPosix), "/");
}

TEST(RemoveExtension, DropsTheLastExtensionUnlessTheDotLeads) {
    const PathCase cases[] = {{"data.csv", "data"}, {"archive.tar.csv", "archive.tar"},
                              {"noext", "noext"},   {".csv", ".csv"},
                              {"a.", "a"},          {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(RemoveExtension(c.path), c.expected) << c.path.toStdString();
}

// A dot or separator at index 32766 is handled, giving a folder part of 32767 characters; one more
// 'a' moves it to index 32767 and Failure is thrown.
TEST(ShortPositions, OverflowBeyond32767) {
    EXPECT_EQ(RemoveExtension(QString(32766, u'a') + ".x"), QString(32766, u'a'));
    EXPECT_THROW(RemoveExtension(QString(32767, u'a') + ".x"), Failure);
    EXPECT_EQ(GetFolderPart(QString(32766, u'a') + "\\x", kWin).size(), 32767);
    EXPECT_THROW(GetFolderPart(QString(32767, u'a') + "\\x", kWin), Failure);
}

// At the start a run of two to four backslashes ends as two and a single one stays; elsewhere each
// adjacent pair becomes one, so three or four end as two.
TEST(CollapseDoubleBackslashes, WindowsForm) {
    const PathCase cases[] = {
        {"C:\\in\\\\data.json", "C:\\in\\data.json"},
        {"\\\\srv\\share\\\\d.json", "\\\\srv\\share\\d.json"},
        {"\\\\\\srv\\x", "\\\\srv\\x"},
        {"\\dir\\\\f", "\\dir\\f"}, // a root-relative path stays root-relative
        {"C:\\a\\\\\\b", "C:\\a\\\\b"},
        {"C:\\a\\\\\\\\b", "C:\\a\\\\b"},
        {"no separators", "no separators"},
        {"", ""},
        {"\\\\\\\\", "\\\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollapseDoubleBackslashes(c.path, kWin), c.expected) << c.path.toStdString();
}

// In the POSIX form a leading "//" becomes "/", and backslashes are left alone.
TEST(CollapseDoubleBackslashes, PosixForm) {
    const PathCase cases[] = {
        {"/out//data.json", "/out/data.json"},
        {"//out/x", "/out/x"},
        {"///x", "/x"},
        {"/a///b", "/a//b"},
        {"rel//x", "rel/x"},
        {"/", "/"},
        {"a\\\\b", "a\\\\b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollapseDoubleBackslashes(c.path, kPosix), c.expected) << c.path.toStdString();
}

// Three outcomes: true for a directory, false for an existing file, nullopt when nothing is there,
// the empty path included.
TEST(IsFolder, FolderFileAndNothing) {
    test::TempDir dir;
    const QString file = dir.write("f.csv", "x");
    EXPECT_EQ(IsFolder(dir.path()), std::optional<bool>(true));
    EXPECT_EQ(IsFolder(file), std::optional<bool>(false));
    EXPECT_EQ(IsFolder(dir.path("missing")), std::nullopt);
    EXPECT_EQ(IsFolder(QString()), std::nullopt);
}

} // namespace
