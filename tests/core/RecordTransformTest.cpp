// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordTransform.h"
#include "TextWriter.h"

#include "support/CaseNames.h"
#include "support/TempDir.h"
#include "support/TextCoding.h"

#include <gtest/gtest.h>

using namespace tessaline;
using test::Escaped;

namespace {

using tessaline::test::PrintTo;

// One row of the table: the bytes given to ConvertBytesToJson, the delimiter, and the exact bytes
// it must return. The name becomes the test name through the lambda passed to
// INSTANTIATE_TEST_SUITE_P.
struct TransformCase {
    const char* name;
    QByteArray input;
    QString delimiter;
    QByteArray expected;
};

// Takes the literal's length from the array type, so embedded NUL bytes are kept and only the
// terminating NUL is dropped. For example, Raw("\xFF\xFE\0\0") gives four bytes, where
// QByteArray("\xFF\xFE\0\0") would stop at two.
template <std::size_t N> QByteArray Raw(const char (&s)[N]) {
    return QByteArray(s, N - 1);
}

// UTF-16LE bytes of an ASCII text.
QByteArray Le16(const char* ascii) {
    QByteArray out;
    // Stops at the first NUL, so each ASCII byte becomes one little-endian unit with a zero high
    // byte: "ab" gives 61 00 62 00.
    for (const char* p = ascii; *p; ++p)
        out.append(*p).append('\0');
    return out;
}

// Big-endian counterpart of Le16: the zero byte comes first, so "ab" gives 00 61 00 62.
QByteArray Be16(const char* ascii) {
    QByteArray out;
    for (const char* p = ascii; *p; ++p)
        out.append('\0').append(*p);
    return out;
}

// Each ASCII byte becomes one four-byte little-endian unit: "a" gives 61 00 00 00.
QByteArray Le32(const char* ascii) {
    QByteArray out;
    for (const char* p = ascii; *p; ++p)
        out.append(*p).append(3, '\0');
    return out;
}

// Each ASCII byte becomes one four-byte big-endian unit: "a" gives 00 00 00 61.
QByteArray Be32(const char* ascii) {
    QByteArray out;
    for (const char* p = ascii; *p; ++p)
        out.append(3, '\0').append(*p);
    return out;
}

// Expected output for header "a,b" and the single row "1,2". Line ends are CRLF and each row sits
// in tab-indented braces. Every member but the last ends with ", " before its line end. Many cases
// with other delimiters, marks and encodings share it.
const QByteArray kWorkedExample = "{\r\n"
                                  "\t{\r\n"
                                  "\t\"a\" : \"1\", \r\n"
                                  "\t\"b\" : \"2\"\r\n"
                                  "\t}\r\n"
                                  "}";

// Outputs for UTF-16 and UTF-32 inputs always begin FF FE followed by UTF-16LE, and a UTF-8 mark
// is kept. For example, in Utf32BeBeyondTheBmpIsAPair the value 0001F600 becomes the pair D83D
// DE00, written as 3D D8 00 DE. Invalid or cut-off input turns into U+FFFD, written as FD FF or EF
// BF BD.
const TransformCase kCases[] = {
    {"WorkedExample", "a,b\r\n1,2", ",", kWorkedExample},
    {"WorkedExampleWithFinalLineEnd", "a,b\r\n1,2\r\n", ",", kWorkedExample},
    {"TwoRows", "a,b\n1,2\n3,4", ",",
     "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"b\" : \"2\"\r\n\t}\r\n"
     "\t{\r\n\t\"a\" : \"3\", \r\n\t\"b\" : \"4\"\r\n\t}\r\n}"},
    {"ShortRowHasNoSeparatorAndNoMissingKey", "a,b\n1", ",", "{\r\n\t{\r\n\t\"a\" : \"1\"\r\n\t}\r\n}"},
    {"LongRowValuesBeyondTheKeysHaveNoKey", "a,b\n1,2,3", ",",
     "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"b\" : \"2\", \r\n\"3\"\r\n\t}\r\n}"},
    {"EmptyDataLineIsAnEmptyObject", "a\n1\n\n2", ",",
     "{\r\n\t{\r\n\t\"a\" : \"1\"\r\n\t}\r\n\t{\r\n\t}\r\n\t{\r\n\t\"a\" : \"2\"\r\n\t}\r\n}"},
    {"QuotedFieldKeepsItsQuotes", "a\n\"x\"", ",", "{\r\n\t{\r\n\t\"a\" : \"\"x\"\"\r\n\t}\r\n}"},
    {"QuotesDoNotProtectTheDelimiter", "a,b\n\"x,y\"", ",",
     "{\r\n\t{\r\n\t\"a\" : \"\"x\", \r\n\t\"b\" : \"y\"\"\r\n\t}\r\n}"},
    {"EmptyKeyIsWrittenAsIs", "a,,b\n1,2,3", ",",
     "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"\" : \"2\", \r\n\t\"b\" : \"3\"\r\n\t}\r\n}"},
    {"DelimiterAtBothEndsGivesEmptyFields", "a,b,c\n,x,", ",",
     "{\r\n\t{\r\n\t\"a\" : \"\", \r\n\t\"b\" : \"x\", \r\n\t\"c\" : \"\"\r\n\t}\r\n}"},
    {"BlankAfterCommaStaysInTheField", "a,b\n1, 2", ",",
     "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"b\" : \" 2\"\r\n\t}\r\n}"},
    {"CommaSpaceDoesNotSplitAtABareComma", "a, b\n1,2", ", ", "{\r\n\t{\r\n\t\"a\" : \"1,2\"\r\n\t}\r\n}"},
    {"EmptyDelimiterKeepsTheLineWhole", "a,b\n1,2", "", "{\r\n\t{\r\n\t\"a,b\" : \"1,2\"\r\n\t}\r\n}"},
    {"MultiCharacterDelimiter", "k1<->k2\nv1<->v2", "<->",
     "{\r\n\t{\r\n\t\"k1\" : \"v1\", \r\n\t\"k2\" : \"v2\"\r\n\t}\r\n}"},
    {"DelimiterMatchesDoNotOverlap", "a::b\nx:::y",
     "::", "{\r\n\t{\r\n\t\"a\" : \"x\", \r\n\t\"b\" : \":y\"\r\n\t}\r\n}"},
    {"DelimiterIsCaseSensitive", "aXb\n1x2", "X", "{\r\n\t{\r\n\t\"a\" : \"1x2\"\r\n\t}\r\n}"},
    {"TabDelimiter", "a\tb\n1\t2", "\t", kWorkedExample},
    {"SemicolonDelimiter", "a;b\n1;2", ";", kWorkedExample},
    {"BackslashesAndTabsAreCopied", "k\n\\x\\\"", ",", "{\r\n\t{\r\n\t\"k\" : \"\\x\\\"\"\r\n\t}\r\n}"},
    {"HeaderOnlyWritesOnlyTheBraces", "a,b", ",", "{\r\n}"},
    {"HeaderOnlyWithFinalLineEnd", "a,b\r\n", ",", "{\r\n}"},
    {"EmptyFileWritesOnlyTheBraces", "", ",", "{\r\n}"},
    {"EmptyHeaderGivesKeylessMembers", "\n1,2", ",", "{\r\n\t{\r\n\"1\", \r\n\"2\"\r\n\t}\r\n}"},
    {"LineEndAloneIsAnEmptyHeader", "\n", ",", "{\r\n}"},
    {"LoneCrsEndEmptyLines", "a\r1\r\r2", ",",
     "{\r\n\t{\r\n\t\"a\" : \"1\"\r\n\t}\r\n\t{\r\n\t}\r\n\t{\r\n\t\"a\" : \"2\"\r\n\t}\r\n}"},
    {"MixedLineEnds", "a\r\n1\n2\r3\r\n\r\n", ",",
     "{\r\n\t{\r\n\t\"a\" : \"1\"\r\n\t}\r\n\t{\r\n\t\"a\" : \"2\"\r\n\t}\r\n"
     "\t{\r\n\t\"a\" : \"3\"\r\n\t}\r\n\t{\r\n\t}\r\n}"},
    {"LfCrIsTwoLineEnds", "a\n\r1", ",", "{\r\n\t{\r\n\t}\r\n\t{\r\n\t\"a\" : \"1\"\r\n\t}\r\n}"},
    {"Utf8WithoutMarkIsCopiedByteForByte", "n\xC3\xA9,\xE2\x82\xAC\nv\xC3\xA9,\xF0\x9F\x98\x80", ",",
     "{\r\n\t{\r\n\t\"n\xC3\xA9\" : \"v\xC3\xA9\", \r\n\t\"\xE2\x82\xAC\" : "
     "\"\xF0\x9F\x98\x80\"\r\n\t}\r\n}"},
    {"Utf8MarkGivesUtf8OutputWithMark", "\xEF\xBB\xBFk,\xC3\xA9\nv,\xE2\x82\xAC", ",",
     "\xEF\xBB\xBF{\r\n\t{\r\n\t\"k\" : \"v\", \r\n\t\"\xC3\xA9\" : \"\xE2\x82\xAC\"\r\n\t}\r\n}"},
    {"Utf8MarkWithLfLineEndsKeepsEveryRow",
     "\xEF\xBB\xBF"
     "a\n1\n2\n",
     ",", "\xEF\xBB\xBF{\r\n\t{\r\n\t\"a\" : \"1\"\r\n\t}\r\n\t{\r\n\t\"a\" : \"2\"\r\n\t}\r\n}"},
    {"Utf8MarkAloneIsHeaderOnly", "\xEF\xBB\xBF", ",", "\xEF\xBB\xBF{\r\n}"},
    {"MalformedUtf8AfterMarkIsReplaced", "\xEF\xBB\xBFk\n\xFF", ",",
     "\xEF\xBB\xBF{\r\n\t{\r\n\t\"k\" : \"\xEF\xBF\xBD\"\r\n\t}\r\n}"},
    {"Utf8DelimiterOutsideTheCodePage",
     "\xEF\xBB\xBF"
     "a\xE2\x86\x92"
     "b\n1\xE2\x86\x92"
     "2",
     QString::fromUtf16(u"\u2192"),
     "\xEF\xBB\xBF"
     "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"b\" : \"2\"\r\n\t}\r\n}"},
    {"AnsiDelimiterOutsideTheCodePageNeverMatches",
     "a\xE2\x86\x92"
     "b\n1",
     QString::fromUtf16(u"\u2192"),
     "{\r\n\t{\r\n\t\"a\xE2\x86\x92"
     "b\" : \"1\"\r\n\t}\r\n}"},
    {"AnsiDelimiterInTheCodePage",
     "a\x80"
     "b\n1\x80"
     "2",
     QString::fromUtf16(u"\u20AC"), kWorkedExample},
    {"Utf16LeMark", Raw("\xFF\xFE") + Le16("a,b\r\n1,2"), ",", Raw("\xFF\xFE") + Le16(kWorkedExample)},
    {"Utf16BeMark", Raw("\xFE\xFF") + Be16("a,b\r\n1,2"), ",", Raw("\xFF\xFE") + Le16(kWorkedExample)},
    {"Utf32LeMark", Raw("\xFF\xFE\0\0") + Le32("a,b\n1,2"), ",", Raw("\xFF\xFE") + Le16(kWorkedExample)},
    {"Utf32BeMark", Raw("\0\0\xFE\xFF") + Be32("a,b\n1,2"), ",", Raw("\xFF\xFE") + Le16(kWorkedExample)},
    {"Utf16MarkAlone", Raw("\xFF\xFE"), ",", Raw("\xFF\xFE") + Le16("{\r\n}")},
    {"Utf16BeMarkAlone", Raw("\xFE\xFF"), ",", Raw("\xFF\xFE") + Le16("{\r\n}")},
    {"Utf16OddTrailingByteIsReplaced", Raw("\xFF\xFE") + Le16("k\n") + "x", ",",
     Raw("\xFF\xFE") + Le16("{\r\n\t{\r\n\t\"k\" : \"") + Raw("\xFD\xFF") + Le16("\"\r\n\t}\r\n}")},
    {"Utf16NonLatinDelimiter",
     Raw("\xFF\xFE") + Le16("a") + Raw("\x92\x21") + Le16("b\n1") + Raw("\x92\x21") + Le16("2"),
     QString::fromUtf16(u"\u2192"), Raw("\xFF\xFE") + Le16(kWorkedExample)},
    {"CutOffUtf8MarkIsEightBit", "\xEF\xBB", ",", "{\r\n}"},
    {"CutOffUtf8MarkBytesStayInTheHeader",
     "\xEF\xBB"
     "a\n1",
     ",",
     "{\r\n\t{\r\n\t\"\xEF\xBB"
     "a\" : \"1\"\r\n\t}\r\n}"},
    {"LoneFfIsEightBit", "\xFF", ",", "{\r\n}"},
    {"Utf8SecondMarkIsKeptBesideMalformedBytes", "\xEF\xBB\xBF\xEF\xBB\xBFk\n\xFF", ",",
     "\xEF\xBB\xBF{\r\n\t{\r\n\t\"\xEF\xBB\xBFk\" : \"\xEF\xBF\xBD\"\r\n\t}\r\n}"},
    {"Utf32ValuesOutOfRangeAreReplaced",
     Raw("\xFF\xFE\0\0") + Le32("k\n") + Raw("\0\0\x11\0\0\xD8\0\0\xFF\xDF\0\0") + "ab", ",",
     Raw("\xFF\xFE") + Le16("{\r\n\t{\r\n\t\"k\" : \"") + Raw("\xFD\xFF\xFD\xFF\xFD\xFF\xFD\xFF") +
         Le16("\"\r\n\t}\r\n}")},
    {"Utf32BeBeyondTheBmpIsAPair", Raw("\0\0\xFE\xFF") + Be32("k\n") + Raw("\0\x01\xF6\x00"), ",",
     Raw("\xFF\xFE") + Le16("{\r\n\t{\r\n\t\"k\" : \"") + Raw("\x3D\xD8\x00\xDE") + Le16("\"\r\n\t}\r\n}")},
    {"Utf8CutSequencesAndSurrogatesAreReplacedPerPart", "\xEF\xBB\xBFk\n\xE2\x82x\xED\xA0\x80\xF0\x9F\x98",
     ",",
     "\xEF\xBB\xBF{\r\n\t{\r\n\t\"k\" : "
     "\"\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"\r\n\t}\r\n}"},
    {"LongDelimiterAcrossBuffers", "a<=>b\n1<=><=>2<=", "<=>",
     "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"b\" : \"\", \r\n\"2<=\"\r\n\t}\r\n}"},
    {"Utf32SecondMarkIsKept", Raw("\xFF\xFE\0\0\xFF\xFE\0\0") + Le32("k\n1"), ",",
     Raw("\xFF\xFE") + Le16("{\r\n\t{\r\n\t\"") + Raw("\xFF\xFE") + Le16("k\" : \"1\"\r\n\t}\r\n}")},
    {"Utf32BeSecondMarkIsKept", Raw("\0\0\xFE\xFF\0\0\xFE\xFF") + Be32("k\n1"), ",",
     Raw("\xFF\xFE") + Le16("{\r\n\t{\r\n\t\"") + Raw("\xFF\xFE") + Le16("k\" : \"1\"\r\n\t}\r\n}")},
    {"Utf16SecondMarkIsKept", Raw("\xFF\xFE\xFF\xFE") + Le16("k\n1"), ",",
     Raw("\xFF\xFE") + Le16("{\r\n\t{\r\n\t\"") + Raw("\xFF\xFE") + Le16("k\" : \"1\"\r\n\t}\r\n}")},
};

// Has no state of its own; each test reads its case through GetParam.
class TransformTable : public testing::TestWithParam<TransformCase> {};

TEST_P(TransformTable, StreamsTheSameBytesThroughBuffersOfAnySize) {
    // Every line end, delimiter, mark and character falls across a buffer boundary somewhere.
    const TransformCase& c = GetParam();
    // Buffers of 1 to 7 bytes split three-character delimiters, four-byte marks and UTF-32 units
    // at every offset. A buffer of 1 << 20 (1048576) bytes takes any of these inputs whole. The
    // size is streamed into the failure message to show which buffer size failed.
    for (std::size_t size : {1, 2, 3, 4, 5, 6, 7, 64, 1 << 20})
        EXPECT_EQ(Escaped(ConvertBytesToJson(c.input, c.delimiter, size)), Escaped(c.expected)) << size;
}

// Names each instantiated test after its case, so case names must be unique and valid as test
// names.
INSTANTIATE_TEST_SUITE_P(Cases, TransformTable, testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Rows whose fields take every length from 0 to 19 and hold near misses of the delimiter and of
// the line ends (the same byte with the high bit set, a neighbouring value, a UTF-16 unit sharing
// one byte with it), so that every delimiter and line end is found wherever it falls within the
// units that the searches test together. The expected layout is built from the known fields.
struct Rows {
    // Header fields; RowsOfEveryFieldLength includes an empty key among them.
    QStringList keys;
    QList<QStringList> rows;
    // Row r is preceded by lineEnds[r % 2], so LF and CRLF alternate and the text has no final
    // line end.
    QString lineEnds[2] = {QStringLiteral("\n"), QStringLiteral("\r\n")};

    // Builds the input text, for example keys {k1,k2} with rows {{1},{2}} and "," give
    // "k1,k2\n1\r\n2".
    QString input(const QString& delimiter) const {
        QString text = keys.join(delimiter);
        for (qsizetype r = 0; r < rows.size(); ++r)
            text += lineEnds[r % 2] + rows[r].join(delimiter);
        return text;
    }

    // Builds the expected output from the known fields, in the layout of kWorkedExample.
    QString layout() const {
        QString out = QStringLiteral("{\r\n");
        for (const QStringList& fields : rows) {
            out += QStringLiteral("\t{\r\n");
            for (qsizetype k = 0; k < fields.size(); ++k) {
                // A field beyond the keys gets no tab and no key, only its quoted value, as in
                // LongRowValuesBeyondTheKeysHaveNoKey.
                out += k < keys.size() ? QStringLiteral("\t\"%1\" : \"").arg(keys[k]) : QStringLiteral("\"");
                // Only the last field of a row closes without the ", " separator.
                out += fields[k] +
                       (k + 1 < fields.size() ? QStringLiteral("\", \r\n") : QStringLiteral("\"\r\n"));
            }
            out += QStringLiteral("\t}\r\n");
        }
        return out + QStringLiteral("}");
    }
};

// Builds 20 rows of five fields against four keys, so every row has one keyless member.
Rows RowsOfEveryFieldLength(const QString& filler) {
    Rows rows;
    rows.keys = QStringList{QStringLiteral("k1"), QStringLiteral("key two"), QString(), QStringLiteral("k4")};
    // Character i of a field of length L is filler[(i + L) % size], so fields of different lengths
    // start at different filler characters. With filler "xyz", length 2 gives "zx".
    const auto field = [&](qsizetype length) {
        QString text;
        for (qsizetype i = 0; i < length; ++i)
            text += filler[(i + length) % filler.size()];
        return text;
    };
    // Because 7 and 13 share no factor with 20, each of the first four columns takes every length
    // from 0 to 19 exactly once over the 20 rows. The fifth column cycles through lengths 0 to 8.
    for (qsizetype r = 0; r < 20; ++r)
        rows.rows.append(
            QStringList{field(r), field((r * 7) % 20), field((r * 13) % 20), field(19 - r), field(r % 9)});
    return rows;
}

// The mark is put before the encoded input text, and the same encoding gives the expected output.
struct EncodedInput {
    const char* name;
    QByteArray mark;
    TextEncoding encoding;
};

// FF FE is the little-endian UTF-16 mark, matching the byte order that test::EncodedText is paired
// with here.
const EncodedInput kEncodings[] = {
    {"none", QByteArray(), TextEncoding::Ansi},
    {"UTF-8 mark", QByteArray("\xEF\xBB\xBF"), TextEncoding::Utf8},
    {"UTF-16 mark", QByteArray("\xFF\xFE"), TextEncoding::Utf16},
};

// Expected bytes for an encoding: the mark OutputByteOrderMark gives for it, then the layout in
// that encoding.
QByteArray OutputOf(const QString& layout, TextEncoding encoding) {
    return OutputByteOrderMark(encoding).toByteArray() + test::EncodedText(layout, encoding);
}

// The fillers hold near misses of the delimiter and of the line ends.
struct FieldLengthCase {
    const char* name;
    QString delimiter;
    QString filler;        // characters of the 8-bit code page
    QString unicodeFiller; // added for the UTF-8 and UTF-16 inputs
};

class TransformFieldLengths : public testing::TestWithParam<FieldLengthCase> {};

TEST_P(TransformFieldLengths, FindsEveryDelimiterAndLineEnd) {
    const FieldLengthCase& c = GetParam();
    for (const EncodedInput& e : kEncodings) {
        SCOPED_TRACE(e.name);
        // The Unicode filler is added only for the marked inputs, whose encodings can hold those
        // characters.
        const Rows rows =
            RowsOfEveryFieldLength(e.encoding == TextEncoding::Ansi ? c.filler : c.filler + c.unicodeFiller);
        const QByteArray input = e.mark + test::EncodedText(rows.input(c.delimiter), e.encoding);
        // Uses the default buffer size, unlike TransformTable, which tries many.
        const QByteArray output = ConvertBytesToJson(input, c.delimiter);
        EXPECT_EQ(Escaped(output), Escaped(OutputOf(rows.layout(), e.encoding)));
    }
}

// Each filler mixes near misses. In the comma case, U+00AC is ',' with the high bit set, '+' and
// '-' are its neighbours, and U+012C is written in UTF-16LE as 2C 01, whose first byte is ','.
// Likewise U+008D is CR with the high bit set, and U+010A and U+0D01 share a byte with LF or CR.
INSTANTIATE_TEST_SUITE_P(
    Delimiters, TransformFieldLengths,
    testing::Values(
        FieldLengthCase{"Comma", QStringLiteral(","), QString::fromUtf16(u"a\u00AC-+\u0160\v\u008D"),
                        QString::fromUtf16(u"\u012C\u2C00\u010A\u0A0A\u0D01")},
        FieldLengthCase{"Tab", QStringLiteral("\t"), QString::fromUtf16(u"b\u0089\b\u00E9\u0160"),
                        QString::fromUtf16(u"\u0109\u0900\u0A00\u2192")},
        FieldLengthCase{"CommaSpace", QStringLiteral(", "), QString::fromUtf16(u"c ,\u00A0\u00AC"),
                        QString::fromUtf16(u"\u2C20\u012C")},
        FieldLengthCase{"EuroSign", QString::fromUtf16(u"\u20AC"), QString::fromUtf16(u"d\u00A4\u0081\u00C0"),
                        QString::fromUtf16(u"\u20AD\u2080\u0080")}),
    [](const auto& p) { return std::string(p.param.name); });

// The input has no mark, so its bytes are copied unchanged, including quotes, backslashes and
// bytes above 0x7F.
TEST(TransformAnsi, EveryByteValueComesBackUnchanged) {
    // One data line holding every byte but the line ends, with no delimiter to split it.
    QByteArray row;
    for (int b = 0; b < 256; ++b) {
        // CR and LF are skipped, since either would end the line.
        if (b != '\r' && b != '\n')
            row.append(char(b));
    }
    // The empty delimiter keeps the whole row as one field under key "k", as in
    // EmptyDelimiterKeepsTheLineWhole.
    const QByteArray output = ConvertBytesToJson("k\n" + row, QString());
    EXPECT_EQ(Escaped(output), Escaped("{\r\n\t{\r\n\t\"k\" : \"" + row + "\"\r\n\t}\r\n}"));
}

TEST(TransformLongInput, LongOutputAndLongFieldsMatchTheBytes) {
    // More output than the writer buffers at once, and one field longer than its buffer.
    Rows rows = RowsOfEveryFieldLength(QStringLiteral("xyz"));
    // Adds 40000 rows of three fields, whose third field takes lengths 0 to 39.
    for (int r = 0; r < 40000; ++r)
        rows.rows.append(
            QStringList{QString::number(r), QStringLiteral("value"), QString(r % 40, QLatin1Char('v'))});
    // A single field of 3 << 20 (3145728) characters.
    rows.rows.append(
        QStringList{QStringLiteral("long"), QString(3 << 20, QLatin1Char('L')), QStringLiteral("end")});
    for (const EncodedInput& e : kEncodings) {
        SCOPED_TRACE(e.name);
        // Each encoding is tested with the same rows and the same "," delimiter.
        const QByteArray input = e.mark + test::EncodedText(rows.input(QStringLiteral(",")), e.encoding);
        // Compared whole rather than escaped: the output is megabytes long.
        EXPECT_TRUE(ConvertBytesToJson(input, u",") == OutputOf(rows.layout(), e.encoding));
    }
}

} // namespace
