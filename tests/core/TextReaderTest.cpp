// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextReader.h"
#include "Failure.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tessaline;

namespace {

// One row of the mark table: the bytes written to the file, the value DetectByteOrderMark should
// return and ReadTextLines should leave in UnicodeFlag, the Utf8Flag both should leave, and the
// lines the file reads as. The name becomes the test's name.
struct MarkCase {
    const char* name;
    QByteArray bytes;
    bool unicode;
    bool utf8;
    QStringList lines;
};

// Builds the array from the literal's full size less its terminator, so embedded zero bytes stay:
// Raw("\xFF\xFE\0\0") gives four bytes, where converting the plain literal would stop after two.
template <std::size_t N> QByteArray Raw(const char (&s)[N]) {
    return QByteArray(s, N - 1);
}

// A cut-off or lone mark byte is not a mark and reads as 8-bit text, one character per byte; of
// two candidate marks, the four-byte one is chosen over the two-byte one it begins with.
const MarkCase kMarkCases[] = {
    {"Empty", "", false, false, {""}},
    {"NoMark", "a\r\nb", false, false, {"a", "b"}},
    {"Utf8MarkAlone", "\xEF\xBB\xBF", false, true, {""}},
    {"Utf8CutOff", "\xEF\xBB", false, false, {QString::fromUtf16(u"\u00EF\u00BB")}},
    {"Utf16LeMarkAlone", "\xFF\xFE", true, false, {""}},
    {"Utf16BeMarkAlone", "\xFE\xFF", true, false, {""}},
    {"Utf32LeMarkWinsOverUtf16Le", Raw("\xFF\xFE\0\0"), true, false, {""}},
    {"Utf32BeMark", Raw("\0\0\xFE\xFF"), true, false, {""}},
    {"Utf32LeText",
     Raw("\xFF\xFE\0\0"
         "A\0\0\0\x00\xF6\x01\0"),
     true,
     false,
     {QString::fromUtf16(u"A\U0001F600")}},
    {"Utf16BeText", Raw("\xFE\xFF\0x\0\n\0y"), true, false, {"x", "y"}},
    {"LoneFf", "\xFF", false, false, {QString::fromUtf16(u"\u00FF")}},
    {"UnassignedBytesReadAsC1Controls",
     "\x81\x8D\x8F\x90\x9D\x80",
     false,
     false,
     {QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D\u20AC")}},
    // Only the first mark is a mark: a second one, and U+FEFF at the start of a line, is text.
    // (QString::fromUtf16 would drop it from the expected lines, so they are made from views.)
    {"Utf8SecondMarkIsText",
     "\xEF\xBB\xBF\xEF\xBB\xBFk\n\xEF\xBB\xBFv",
     false,
     true,
     {QStringView(u"\uFEFFk").toString(), QStringView(u"\uFEFFv").toString()}},
    {"Utf8SecondMarkIsTextBesideMalformedBytes",
     "\xEF\xBB\xBF\xEF\xBB\xBFk\xFF",
     false,
     true,
     {QStringView(u"\uFEFFk\uFFFD").toString()}},
    {"Utf16LeSecondMarkIsText",
     Raw("\xFF\xFE\xFF\xFE"
         "A\0"),
     true,
     false,
     {QStringView(u"\uFEFFA").toString()}},
    {"Utf32LeSecondMarkIsText",
     Raw("\xFF\xFE\0\0\xFF\xFE\0\0"
         "A\0\0\0"),
     true,
     false,
     {QStringView(u"\uFEFFA").toString()}},
    {"Utf32BeSecondMarkIsText",
     Raw("\0\0\xFE\xFF\0\0\xFE\xFF\0\0\0A"),
     true,
     false,
     {QStringView(u"\uFEFFA").toString()}},
};

// Lets googletest print a case by its name in failure messages rather than as a dump of its bytes.
void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.name;
}

class MarkTable : public testing::TestWithParam<MarkCase> {};

TEST_P(MarkTable, SetsTheFlagsAndDecodes) {
    const MarkCase& c = GetParam();
    test::TempDir dir;
    const QString path = dir.write("in.csv", c.bytes);

    // Both flags start as the opposite of the expected result, so each check shows that the call
    // set or cleared the flag rather than leaving it as it was.
    EncodingFlags flags{!c.unicode, !c.utf8};
    EXPECT_EQ(DetectByteOrderMark(path, flags), c.unicode);
    EXPECT_EQ(flags.Utf8Flag, c.utf8);

    EncodingFlags readFlags{!c.unicode, !c.utf8};
    const TextLines lines = ReadTextLines(path, readFlags);
    EXPECT_EQ(readFlags.UnicodeFlag, c.unicode);
    EXPECT_EQ(readFlags.Utf8Flag, c.utf8);
    EXPECT_EQ(lines.toStringList(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkTable, testing::ValuesIn(kMarkCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A line break ends a line without starting another, so "a\r\n" is one line and "\n" is one empty
// line, yet empty text still gives one empty line; CR LF, LF and CR each count as one break.
TEST(SplitIntoLines, EndsLinesAtCrLfLoneLfAndLoneCr) {
    const std::pair<QString, QStringList> cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(SplitIntoLines(text), lines) << text.toStdString();
}

// After the failure UnicodeFlag keeps its value while Utf8Flag has been cleared, and the
// description is the system's text for a missing file.
TEST(ReadTextLines, MissingFileFailsAndKeepsTheUnicodeFlag) {
    test::TempDir dir;
    EncodingFlags flags{true, true};
    EXPECT_THROW(ReadTextLines(dir.path("missing.csv"), flags), Failure);
    EXPECT_TRUE(flags.UnicodeFlag);
    EXPECT_FALSE(flags.Utf8Flag);

    try {
        ReadTextLines(dir.path("missing.csv"), flags);
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(), QStringLiteral("No such file or directory"));
    }
}

TEST(ReadTextLines, FolderFailsWithThePlatformsWords) {
    test::TempDir dir;
    EncodingFlags flags;
    try {
        ReadTextLines(dir.path(), flags);
        ADD_FAILURE() << "a folder was read as a file";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(), QStringLiteral("Is a directory"));
    }
}

// With default flags ReadLinesPlain gives one character per byte, so the three mark bytes open the
// first line and the two bytes of the accented letter stay two characters; ReadLinesUtf8 drops the
// mark and decodes. With the Unicode flag set, ReadLinesPlain reads UTF-16 and skips that mark.
TEST(ReadLinesPlainAndUtf8, ReadInTheModeTheyAreAskedFor) {
    test::TempDir dir;
    const QString marked = dir.write("m.csv", "\xEF\xBB\xBFk\n\xC3\xA9");
    // Read in 8-bit mode, the mark is text of the first line.
    EXPECT_EQ(ReadLinesPlain(marked, EncodingFlags{}).toStringList(),
              QStringList({QString::fromUtf16(u"\u00EF\u00BB\u00BFk"), QString::fromUtf16(u"\u00C3\u00A9")}));
    EXPECT_EQ(ReadLinesUtf8(marked).toStringList(), QStringList({"k", QString::fromUtf16(u"\u00E9")}));

    const QString utf16 = dir.write("u.csv", Raw("\xFF\xFEk\0\n\0v\0"));
    EXPECT_EQ(ReadLinesPlain(utf16, EncodingFlags{true, false}).toStringList(), QStringList({"k", "v"}));
}

} // namespace
