// SPDX-License-Identifier: GPL-3.0-or-later
#include "Failure.h"
#include "NamedEncoding.h"
#include "RecordTransform.h"
#include "TextDecoder.h"

#include "support/CaseNames.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <optional>

using namespace tessaline;
using test::Escaped;

namespace {

using tessaline::test::PrintTo;

// Takes the array's length less its terminator, so embedded zero bytes such as those of a UTF-32
// mark stay in the result.
template <std::size_t N> QByteArray Raw(const char (&s)[N]) {
    return QByteArray(s, N - 1);
}

// UTF-16 or UTF-32 bytes of a text, little- or big-endian.
QByteArray Wide(const QString& text, int width, bool big) {
    QByteArray out;
    // Writes one code unit of width bytes: byte i comes from the low end when little-endian and
    // from the high end when big-endian, so U+00E9 at width 2 gives E9 00 or 00 E9.
    const auto unit = [&](char32_t value) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (big ? width - 1 - i : i);
            out.append(char((value >> shift) & 0xFF));
        }
    };
    // Width 2 walks UTF-16 code units, so a character above U+FFFF comes out as its surrogate
    // pair; width 4 walks whole code points.
    if (width == 2) {
        for (QChar ch : text)
            unit(ch.unicode());
    } else {
        for (char32_t ch : text.toUcs4())
            unit(ch);
    }
    return out;
}

// UTF-16LE bytes of code units, lone surrogates included.
QByteArray Units16(std::initializer_list<char16_t> units) {
    QByteArray out;
    // Low byte first, with no check on surrogates, so unpaired ones reach the reader as they
    // stand.
    for (char16_t unit : units)
        out.append(char(unit & 0xFF)).append(char(unit >> 8));
    return out;
}

// Everything the reader gives for `bytes`, read through buffers of `bufferSize` bytes.
QByteArray ReadAll(QByteArrayView bytes, std::size_t bufferSize, UnmarkedText unmarked) {
    // Source and reader use the same buffer size, so small sizes cut multi-byte sequences, marks
    // and line ends across reads.
    MemorySource source(bytes, bufferSize);
    // The reader decodes whatever mark it finds; unmarked chooses how bytes without a mark are
    // read.
    DecodingReader reader(source, unmarked, bufferSize);
    QByteArray text;
    char units[256];
    for (std::size_t n; (n = reader.read(units, sizeof units)) > 0;)
        text.append(units, qsizetype(n));
    return text;
}

// name labels the instantiated test; input holds the raw bytes and utf8 the text the reader must
// give.
struct DecodeCase {
    const char* name;
    QByteArray input;
    QByteArray utf8;
};

class Utf8OrCodePage : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8OrCodePage, GivesTheTextThatTheBytesHoldAtEveryBufferSize) {
    const DecodeCase& c = GetParam();
    // Sizes one to eight cut every sequence of up to four bytes at each place; 200 takes each
    // input in one read.
    for (std::size_t size : {1, 2, 3, 4, 5, 6, 7, 8, 200}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(Escaped(ReadAll(c.input, size, UnmarkedText::Utf8OrCodePage)), Escaped(c.utf8));
    }
}

// Well-formed UTF-8 passes through; a byte that is not part of a well-formed sequence, overlong,
// surrogate and above-range forms included, is decoded alone through the code page, even within a
// line that also holds UTF-8. After a UTF-8 mark a stray byte becomes the replacement character
// instead.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8OrCodePage,
    testing::Values(
        DecodeCase{"WellFormedUtf8", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z",
                   "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
        DecodeCase{"CodePageBytes", "\x80\xE9!\x81\x9D\xFF", "\xE2\x82\xAC\xC3\xA9!\xC2\x81\xC2\x9D\xC3\xBF"},
        DecodeCase{"LongAsciiRunsBetween", QByteArray(70, 'a') + "\xE9" + QByteArray(20, 'b') + "\xC3\xA9",
                   QByteArray(70, 'a') + "\xC3\xA9" + QByteArray(20, 'b') + "\xC3\xA9"},
        DecodeCase{"MixedInOneLine", "\xC3\xA9\xE9\xE2\x82\xAC\x80",
                   "\xC3\xA9\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC"},
        // Each byte of a broken sequence is a character of its own.
        DecodeCase{"CutSequenceBeforeAscii", "\xE2\x82x", "\xC3\xA2\xE2\x80\x9Ax"},
        DecodeCase{"CutSequenceAtTheEnd", "x\xF0\x9F\x98", "x\xC3\xB0\xC5\xB8\xCB\x9C"},
        DecodeCase{"OverlongAndSurrogateForms", "\xC0\xAF\xED\xA0\x80",
                   "\xC3\x80\xC2\xAF\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        DecodeCase{"AboveTheLastCharacter", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        // A mark decides as before.
        DecodeCase{"Utf8MarkStillReplaces", "\xEF\xBB\xBF\xE9", "\xEF\xBF\xBD"},
        DecodeCase{"CutMarkIsCodePageText", "\xEF\xBB", "\xC3\xAF\xC2\xBB"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Utf8OrCodePage, OnlyTextWithoutAMarkChangesItsEncoding) {
    const auto encoding = [](QByteArrayView bytes, UnmarkedText unmarked) {
        MemorySource source(bytes);
        return DecodingReader(source, unmarked).encoding();
    };
    // Utf8OrCodePage reports Utf8 for unmarked input, as its output is UTF-8 either way; Bytes
    // reports Ansi; a mark overrides both.
    EXPECT_EQ(encoding("k\n\xE9", UnmarkedText::Utf8OrCodePage), TextEncoding::Utf8);
    EXPECT_EQ(encoding("k\n\xE9", UnmarkedText::Bytes), TextEncoding::Ansi);
    EXPECT_EQ(encoding("\xFF\xFEk\0", UnmarkedText::Utf8OrCodePage), TextEncoding::Utf16);
    // With Bytes the reader passes the bytes through unchanged, the non-UTF-8 one included.
    EXPECT_EQ(ReadAll("k\n\xE9", 3, UnmarkedText::Bytes), "k\n\xE9");
}

// Rows of kFormatCases, each run by FormatTable at every buffer size and named after name.
struct FormatCase {
    const char* name;
    QByteArray input;
    RecordFormat format;
    QByteArray expected; // or, with `failure`, what nothing else may be
    // When set, the conversion must throw a Failure with exactly this description at every buffer
    // size.
    std::optional<QString> failure = std::nullopt;
};

// JSON output is UTF-8 without a mark whatever the input: the array opens with "[\n", separates
// objects with ",\n" and ends "]\n", so no records gives "[]\n".
constexpr auto kJson = OutputFormat::Json;
// One object per line, each ended by "\n"; no records gives empty output.
constexpr auto kLines = OutputFormat::JsonLines;
// The layout is what RecordFormat(u",") gives by default: CRLF and tab framing, keys and values
// written unescaped, output in the input's encoding with its mark, an empty line as an empty
// object, and a field beyond the keys written as a bare quoted value.
constexpr auto kLayout = OutputFormat::Layout;

// Quotes off, so a quote is an ordinary character, as the quoted key "q" written with its quotes
// shows; the third member is what Quoted turns on.
RecordFormat Json(const char* delimiter = ",") {
    return {QString::fromUtf8(delimiter), kJson, false};
}
// Quotes on: a quoted field may hold the delimiter, CR and LF, and a doubled quote stands for one;
// a quote inside an unquoted field and text after a closing quote are kept as characters.
RecordFormat Quoted(OutputFormat output = kJson, const QString& delimiter = QStringLiteral(",")) {
    return {delimiter, output, true};
}

// The JSON array for header a,b and one row 1,2, shared by several cases.
const QByteArray kPair = "[\n{\"a\":\"1\",\"b\":\"2\"}\n]\n";

// `format` with the keys given rather than taken from the first line.
RecordFormat Keyed(RecordFormat format, const QStringList& keys) {
    // The first line is then read as a record, not a header.
    format.keySource = KeySource::Given;
    format.keys = keys;
    return format;
}
RecordFormat Numbered(RecordFormat format) {
    // Keys are column numbers from 1, reaching every field, and the first line is a record.
    format.keySource = KeySource::Numbered;
    return format;
}

// `format` with numbers, true and false written bare, and with `emptyNull` empty fields as null.
RecordFormat Typed(RecordFormat format, bool types = true, bool emptyNull = false) {
    // Bare output follows the JSON number grammar as the field stands, so no plus sign, leading
    // zero, bare dot, spaces or hex, and true and false only in lower case; digits are never
    // rewritten, so 1.50E+10 and 12345678901234567890123 come out unchanged.
    format.types = types;
    // An empty field becomes null only with emptyNull, which works without types too; otherwise it
    // stays "".
    format.emptyNull = emptyNull;
    return format;
}

// Every control character but CR and LF, then the other characters that might be escaped.
QByteArray ControlsAndMore() {
    QByteArray bytes;
    for (int b = 0; b < 0x20; ++b)
        bytes.append(char(b));
    return bytes + "\"\\/\x7F\xC3\xA9";
}

// Header names are used as they stand; a repeat takes the next suffix _2, _3 not held by a header
// name, so "a,a,a,a_2" gives a, a_3, a_4, a_2. An extra value takes its column number, suffixed
// the same way when taken, so "3,3_2" over four values gives 3, 3_2, 3_3, 4. A short row leaves
// out the missing keys, and an empty line gives no object.
const FormatCase kFormatCases[] = {
    // The array and the lines.
    {"Json", "a,b\r\n1,2", Json(), kPair},
    {"JsonTwoObjects", "a,b\n1,2\n3,4\n", Json(),
     "[\n{\"a\":\"1\",\"b\":\"2\"},\n{\"a\":\"3\",\"b\":\"4\"}\n]\n"},
    {"JsonLines",
     "a,b\n1,2\r\n3,4",
     {",", kLines, false},
     "{\"a\":\"1\",\"b\":\"2\"}\n{\"a\":\"3\",\"b\":\"4\"}\n"},
    {"EmptyFileIsAnEmptyArray", "", Json(), "[]\n"},
    {"HeaderOnlyIsAnEmptyArray", "a,b\r\n", Json(), "[]\n"},
    {"EmptyFileGivesNoLines", "", {",", kLines, false}, ""},
    {"HeaderOnlyGivesNoLines", "a,b", {",", kLines, false}, ""},
    {"EmptyLinesGiveNoObject",
     "a\n\n1\r\n\r\n\n2\n\n",
     {",", kLines, false},
     "{\"a\":\"1\"}\n{\"a\":\"2\"}\n"},
    {"OnlyEmptyLinesIsAnEmptyArray", "a\n\n\n", Json(), "[]\n"},
    {"ValuesAreTextAsItStands", "n,m\n0050, 1.0 ", Json(), "[\n{\"n\":\"0050\",\"m\":\" 1.0 \"}\n]\n"},
    {"LayoutStaysTheDefault", "a,b\n1,2", RecordFormat(u","),
     "{\r\n\t{\r\n\t\"a\" : \"1\", \r\n\t\"b\" : \"2\"\r\n\t}\r\n}"},

    // Keys.
    {"ShortRowLeavesOutKeys", "a,b,c\n1,2", Json(), "[\n{\"a\":\"1\",\"b\":\"2\"}\n]\n"},
    {"ExtraValuesAreNamedByColumn", "a,b\n1,2,3,", Json(),
     "[\n{\"a\":\"1\",\"b\":\"2\",\"3\":\"3\",\"4\":\"\"}\n]\n"},
    {"RepeatedKeysAreNumbered", "a,b,a,a\n1,2,3,4", Json(),
     "[\n{\"a\":\"1\",\"b\":\"2\",\"a_2\":\"3\",\"a_3\":\"4\"}\n]\n"},
    {"RepeatsSkipNamesTheHeaderHolds", "a,a,a,a_2\n1,2,3,4", Json(),
     "[\n{\"a\":\"1\",\"a_3\":\"2\",\"a_4\":\"3\",\"a_2\":\"4\"}\n]\n"},
    {"EmptyKeysAreNumbered", ",x,,\n1,2,3,4", Json(),
     "[\n{\"\":\"1\",\"x\":\"2\",\"_2\":\"3\",\"_3\":\"4\"}\n]\n"},
    {"ExtraNamesSkipTheHeadersNames", "3,3_2\n1,2,3,4", Json(),
     "[\n{\"3\":\"1\",\"3_2\":\"2\",\"3_3\":\"3\",\"4\":\"4\"}\n]\n"},
    {"ExtraNameTakenTwice", "3,3\n1,2,3,4", Json(),
     "[\n{\"3\":\"1\",\"3_2\":\"2\",\"3_3\":\"3\",\"4\":\"4\"}\n]\n"},
    {"ExtraNameAfterRepeatsAndHeldNames", "5,5,5_3,x\n1,2,3,4,5", Json(),
     "[\n{\"5\":\"1\",\"5_2\":\"2\",\"5_3\":\"3\",\"x\":\"4\",\"5_4\":\"5\"}\n]\n"},
    {"EmptyHeaderNamesEveryColumn", "\n1,2", Json(), "[\n{\"1\":\"1\",\"2\":\"2\"}\n]\n"},
    {"KeysAreEscaped", "\"q\",b\\\\\n1,2", Json(), "[\n{\"\\\"q\\\"\":\"1\",\"b\\\\\\\\\":\"2\"}\n]\n"},

    // Keys given in place of the first line, which is then a record; they stand for a header of
    // those fields, repeats and the extra values of a longer row named as such a header's.
    {"GivenKeys", "1,2\n3,4", Keyed(Json(), {"a", "b"}),
     "[\n{\"a\":\"1\",\"b\":\"2\"},\n{\"a\":\"3\",\"b\":\"4\"}\n]\n"},
    {"GivenKeysRepeatedAndEscaped", "1,2,3,4\n", Keyed(Json(), {"a", "a", "q\"\\"}),
     "[\n{\"a\":\"1\",\"a_2\":\"2\",\"q\\\"\\\\\":\"3\",\"4\":\"4\"}\n]\n"},
    {"GivenKeysQuoted", "\"x\ny\",\"\"\"\"\n",
     Keyed(Quoted(kLines), {"a,b", QString::fromUtf16(u"\U0001F600")}),
     "{\"a,b\":\"x\\ny\",\"\xF0\x9F\x98\x80\":\"\\\"\"}\n"},
    {"GivenKeysOfAnEmptyInput", "", Keyed(Json(), {"a"}), "[]\n"},
    {"GivenKeysInUtf16", Raw("\xFF\xFE") + Wide("1,2", 2, false),
     Keyed(Json(), {QString::fromUtf16(u"\u00E9"), "b"}), "[\n{\"\xC3\xA9\":\"1\",\"b\":\"2\"}\n]\n"},
    {"NumberedKeys", "x,y\n\n1", Numbered({",", kLines, false}),
     "{\"1\":\"x\",\"2\":\"y\"}\n{\"1\":\"1\"}\n"},
    {"NumberedKeysOfAnEmptyInput", "", Numbered({",", kLines, false}), ""},
    // In the layout, a field beyond given keys has none, as beyond a header's; numbered keys
    // reach every field.
    {"GivenKeysLayout", "x,y,z\n\n1", Keyed(RecordFormat(u","), {"a", "a"}),
     "{\r\n\t{\r\n\t\"a\" : \"x\", \r\n\t\"a\" : \"y\", \r\n\"z\"\r\n\t}\r\n\t{\r\n\t}\r\n"
     "\t{\r\n\t\"a\" : \"1\"\r\n\t}\r\n}"},
    {"GivenKeysLayoutOfAnEmptyInput", "", Keyed(RecordFormat(u","), {"a"}), "{\r\n}"},
    {"NumberedKeysLayout", "\"x,1\",y", Numbered(Quoted(kLayout)),
     "{\r\n\t{\r\n\t\"1\" : \"x,1\", \r\n\t\"2\" : \"y\"\r\n\t}\r\n}"},
    {"NumberedKeysLayoutPastNine", "a;b;c;d;e;f;g;h;i;j;k", Numbered(RecordFormat(u";")),
     "{\r\n\t{\r\n\t\"1\" : \"a\", \r\n\t\"2\" : \"b\", \r\n\t\"3\" : \"c\", \r\n\t\"4\" : \"d\", "
     "\r\n\t\"5\" : \"e\", \r\n\t\"6\" : \"f\", \r\n\t\"7\" : \"g\", \r\n\t\"8\" : \"h\", \r\n\t\"9\" : "
     "\"i\", \r\n\t\"10\" : \"j\", \r\n\t\"11\" : \"k\"\r\n\t}\r\n}"},
    // The layout writes keys in its output's encoding; the 8-bit code page has "?" for what it
    // lacks.
    {"GivenKeysLayoutEightBit", "\xE9",
     Keyed(RecordFormat(u","), {QString::fromUtf16(u"\u00E9\u20AC\u03A9")}),
     "{\r\n\t{\r\n\t\"\xE9\x80?\" : \"\xE9\"\r\n\t}\r\n}"},
    {"GivenKeysLayoutUtf8",
     "\xEF\xBB\xBF"
     "\xCE\xA9",
     Keyed(RecordFormat(u","), {QString::fromUtf16(u"\u03A9")}),
     "\xEF\xBB\xBF{\r\n\t{\r\n\t\"\xCE\xA9\" : \"\xCE\xA9\"\r\n\t}\r\n}"},
    {"NumberedKeysLayoutUtf16", Raw("\xFF\xFE") + Wide("x,y", 2, false), Numbered(RecordFormat(u",")),
     Raw("\xFF\xFE") + Wide("{\r\n\t{\r\n\t\"1\" : \"x\", \r\n\t\"2\" : \"y\"\r\n\t}\r\n}", 2, false)},

    // Bare values: the grammar alone decides, and a number is written as it stands.
    {"TypedNumbersAndWords",
     "a,b,c,d,e,f,g,h,i,j\n-0.5,12,1e9,12345678901234567890123,true,false,0,-0,1.50E+10,2e-03", Typed(Json()),
     "[\n{\"a\":-0.5,\"b\":12,\"c\":1e9,\"d\":12345678901234567890123,\"e\":true,\"f\":false,\"g\":0,"
     "\"h\":-0,\"i\":1.50E+10,\"j\":2e-03}\n]\n"},
    {"TypedLooksLikeNumbersButIsText",
     "k\n0050\n+1\n.5\n1.\n0x1F\nNaN\nInfinity\n 12\n12 "
     "\n\"1,5\"\n-\n1e\n1e+\n1.e5\n--1\nTrue\ntru\ntruex\nfals\n\"\"\n\xC3\xA9"
     "1",
     Typed(Quoted(kLines)),
     "{\"k\":\"0050\"}\n{\"k\":\"+1\"}\n{\"k\":\".5\"}\n{\"k\":\"1.\"}\n{\"k\":\"0x1F\"}\n{\"k\":\"NaN\"}\n"
     "{\"k\":\"Infinity\"}\n{\"k\":\" 12\"}\n{\"k\":\"12 "
     "\"}\n{\"k\":\"1,5\"}\n{\"k\":\"-\"}\n{\"k\":\"1e\"}\n"
     "{\"k\":\"1e+\"}\n{\"k\":\"1.e5\"}\n{\"k\":\"--1\"}\n{\"k\":\"True\"}\n{\"k\":\"tru\"}\n"
     "{\"k\":\"truex\"}\n{\"k\":\"fals\"}\n{\"k\":\"\"}\n{\"k\":\"\xC3\xA9"
     "1\"}\n"},
    // Up to eight bytes of sign, digits and dots, and one more.
    {"TypedShortForms", "k\n01.5\n1.2.3\n-.5\n-0.5\n00\n0.\n-0\n12345678\n123456789\n1234567.\n-1234.5\n9-\n",
     Typed({",", kLines, false}),
     "{\"k\":\"01.5\"}\n{\"k\":\"1.2.3\"}\n{\"k\":\"-.5\"}\n{\"k\":-0.5}\n{\"k\":\"00\"}\n{\"k\":\"0.\"}\n"
     "{\"k\":-0}\n{\"k\":12345678}\n{\"k\":123456789}\n{\"k\":\"1234567.\"}\n{\"k\":-1234.5}\n{\"k\":\"9-\"}"
     "\n"},
    // Nine to seventeen bytes: what the digits are followed by tells most.
    {"TypedLongerForms",
     "k\n2014-02-01\n0.2820845\n1234567890123456\n12345678901234567\n01234567890\n123456789.\n12345678."
     "1234567\n12345678.12345678\n1234567.5e10\n123456789e-5\n12345678x\n-123456789.5\n1.2345678."
     "9\n12345678\xC3\xA9\n",
     Typed({",", kLines, false}),
     "{\"k\":\"2014-02-01\"}\n{\"k\":0.2820845}\n{\"k\":1234567890123456}\n"
     "{\"k\":12345678901234567}\n{\"k\":\"01234567890\"}\n{\"k\":\"123456789.\"}\n"
     "{\"k\":12345678.1234567}\n{\"k\":12345678.12345678}\n{\"k\":1234567.5e10}\n"
     "{\"k\":123456789e-5}\n{\"k\":\"12345678x\"}\n{\"k\":-123456789.5}\n"
     "{\"k\":\"1.2345678.9\"}\n{\"k\":\"12345678\xC3\xA9\"}\n"},
    // A quoted field is read by its content; an escape in a text that began like a number.
    {"TypedQuotedFieldsByTheirContent", "a,b,c\n\"12\",\"1\"\"\",\"true\"\n7,\"8\n\",9", Typed(Quoted()),
     "[\n{\"a\":12,\"b\":\"1\\\"\",\"c\":true},\n{\"a\":7,\"b\":\"8\\n\",\"c\":9}\n]\n"},
    {"TypedEmptyStaysAString", "a,b,c\n,1,\n", Typed(Json()), "[\n{\"a\":\"\",\"b\":1,\"c\":\"\"}\n]\n"},
    {"TypedEmptyAsNull", "a,b,c\n,x,\n1,,2", Typed(Json(), true, true),
     "[\n{\"a\":null,\"b\":\"x\",\"c\":null},\n{\"a\":1,\"b\":null,\"c\":2}\n]\n"},
    {"EmptyAsNullAlone", "a,b,c\n,12,true\n", Typed(Json(), false, true),
     "[\n{\"a\":null,\"b\":\"12\",\"c\":\"true\"}\n]\n"},
    // Members beyond the header and keys that are not built ahead take the same values.
    {"TypedBeyondTheKeys", "x,1\n2,-3,true,,y", Numbered(Typed({",", kLines, false}, true, true)),
     "{\"1\":\"x\",\"2\":1}\n{\"1\":2,\"2\":-3,\"3\":true,\"4\":null,\"5\":\"y\"}\n"},
    {"TypedUtf16", Raw("\xFF\xFE") + Wide(QString::fromUtf16(u"a;b\n1.5;\u00E9\n\u0661;false"), 2, false),
     Typed(Json(";")), "[\n{\"a\":1.5,\"b\":\"\xC3\xA9\"},\n{\"a\":\"\xD9\xA1\",\"b\":false}\n]\n"},

    // Escapes: a quoted value may hold CR and LF too.
    {"EveryControlCharacterIsEscaped", "k\n\"" + ControlsAndMore().replace("\"", "\"\"") + "\"", Quoted(),
     "[\n{\"k\":"
     "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
     "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c\\u001d\\u00"
     "1e"
     "\\u001f\\\"\\\\/\x7F\xC3\xA9\"}\n]\n"},

    // Encodings: the output is UTF-8 without a mark.
    {"UnmarkedUtf8", "n\xC3\xA9\nv\xE2\x82\xAC", Json(), "[\n{\"n\xC3\xA9\":\"v\xE2\x82\xAC\"}\n]\n"},
    {"UnmarkedWindows1252", "n\xE9\nv\x80", Json(), "[\n{\"n\xC3\xA9\":\"v\xE2\x82\xAC\"}\n]\n"},
    {"UnmarkedMix", "k\n\xC3\xA9\xE9\x9D", Json(), "[\n{\"k\":\"\xC3\xA9\xC3\xA9\xC2\x9D\"}\n]\n"},
    {"DelimiterMatchesTheDecodedText",
     "a\x80"
     "b\n1\xE2\x82\xAC"
     "2",
     {QString::fromUtf16(u"\u20AC"), kJson, false},
     kPair},
    {"Utf8MarkIsDropped",
     "\xEF\xBB\xBF"
     "a,b\n1,2",
     Json(), kPair},
    {"Utf16Le", Raw("\xFF\xFE") + Wide(QString::fromUtf16(u"a,b\n1,\u00E9\U0001F600\u2192"), 2, false),
     Json(), "[\n{\"a\":\"1\",\"b\":\"\xC3\xA9\xF0\x9F\x98\x80\xE2\x86\x92\"}\n]\n"},
    {"Utf16Be", Raw("\xFE\xFF") + Wide("a,b\r\n1,2", 2, true), Json(), kPair},
    {"Utf32Le", Raw("\xFF\xFE\0\0") + Wide(QString::fromUtf16(u"a,b\n1,\U0001F600"), 4, false), Json(),
     "[\n{\"a\":\"1\",\"b\":\"\xF0\x9F\x98\x80\"}\n]\n"},
    {"Utf32Be", Raw("\0\0\xFE\xFF") + Wide("a,b\n1,2", 4, true), Json(), kPair},
    {"LoneSurrogatesAreEscaped",
     Units16({0xFEFF, 'k', 0xD800, '\n', 0xDC01, 0xD83D, 0xDE00, 0xD800, ',', 'x', 0xDBFF}), Json(),
     "[\n{\"k\\ud800\":\"\\udc01\xF0\x9F\x98\x80\\ud800\",\"2\":\"x\\udbff\"}\n]\n"},

    // Quoted fields.
    {"QuotedDelimiter", "a,b\n\"x,y\",z", Quoted(), "[\n{\"a\":\"x,y\",\"b\":\"z\"}\n]\n"},
    {"DoubledQuote", "a\n\"say \"\"hi\"\"\"", Quoted(), "[\n{\"a\":\"say \\\"hi\\\"\"}\n]\n"},
    {"LineEndsInsideQuotes", "a,b\r\n\"1\r\n2\",\"3\n\r4\"\r\n", Quoted(),
     "[\n{\"a\":\"1\\r\\n2\",\"b\":\"3\\n\\r4\"}\n]\n"},
    {"EmptyQuotedFields", "a,b\n\"\",\"\"\n\"\"", Quoted(kLines), "{\"a\":\"\",\"b\":\"\"}\n{\"a\":\"\"}\n"},
    {"QuoteInsideAnUnquotedField", "a,b\nx\"y,\"\"z", Quoted(), "[\n{\"a\":\"x\\\"y\",\"b\":\"z\"}\n]\n"},
    {"TextAfterAClosingQuoteIsKept", "a,b\n\"x\"y\"z\",\"1\" ", Quoted(),
     "[\n{\"a\":\"xy\\\"z\\\"\",\"b\":\"1 \"}\n]\n"},
    {"QuotedHeaderSpanningLines", "\"k\n1\",\"k,2\"\n1,2", Quoted(),
     "[\n{\"k\\n1\":\"1\",\"k,2\":\"2\"}\n]\n"},
    {"UnquotedInputReadsAsWithout", "a,b\n1,2", Quoted(), kPair},
    {"QuotedMultiCharacterDelimiter", "a||b\n\"x||y\"||\"|\"|||\n\"||\"", Quoted(kJson, "||"),
     "[\n{\"a\":\"x||y\",\"b\":\"|\",\"3\":\"|\"},\n{\"a\":\"||\"}\n]\n"},
    {"QuotedDelimiterPrefix", "a<>b\n\"<\"<><<>>", Quoted(kJson, "<>"),
     "[\n{\"a\":\"<\",\"b\":\"<\",\"3\":\">\"}\n]\n"},
    {"QuotedUtf16", Raw("\xFF\xFE") + Wide(QString::fromUtf16(u"a,b\n\"\u00E9,\"\"\r\n\",2"), 2, false),
     Quoted(), "[\n{\"a\":\"\xC3\xA9,\\\"\\r\\n\",\"b\":\"2\"}\n]\n"},
    {"QuotedUtf32Be", Raw("\0\0\xFE\xFF") + Wide("a,b\n\"1,\",2", 4, true), Quoted(),
     "[\n{\"a\":\"1,\",\"b\":\"2\"}\n]\n"},
    {"QuotedUtf8Mark",
     "\xEF\xBB\xBF"
     "a\n\"\xE2\x82\xAC\n\"",
     Quoted(), "[\n{\"a\":\"\xE2\x82\xAC\\n\"}\n]\n"},
    {"QuotedLayout", "\"a,1\",b\n\"x\r\ny\",\"\"\"\"\n\n\"\"", Quoted(kLayout),
     "{\r\n\t{\r\n\t\"a,1\" : \"x\r\ny\", \r\n\t\"b\" : \"\"\"\r\n\t}\r\n\t{\r\n\t}\r\n"
     "\t{\r\n\t\"a,1\" : \"\"\r\n\t}\r\n}"},
    {"QuotedLayoutEightBit", "k\x80,l\n\"\x80,\xE9\",x,y", Quoted(kLayout),
     "{\r\n\t{\r\n\t\"k\x80\" : \"\x80,\xE9\", \r\n\t\"l\" : \"x\", \r\n\"y\"\r\n\t}\r\n}"},
    {"QuotedLayoutUtf16", Raw("\xFF\xFE") + Wide("a\n\"1\n2\"", 2, false), Quoted(kLayout),
     Raw("\xFF\xFE") + Wide("{\r\n\t{\r\n\t\"a\" : \"1\n2\"\r\n\t}\r\n}", 2, false)},
    {"QuotedLayoutHeaderOnly", "\"a\nb\"\r\n", Quoted(kLayout), "{\r\n}"},

    // A quote left open.
    {"UnclosedQuote", "a\n1\n\"x\ny", Quoted(), {}, QStringLiteral("line 3: unclosed quote")},
    {"UnclosedQuoteCountsCrLfOnce",
     "a\r\n\"x\r\ny\"\r\n\"open\r\n",
     Quoted(),
     {},
     QStringLiteral("line 4: unclosed quote")},
    {"UnclosedQuoteCountsLoneCrAndEmptyLines",
     "a\r\"x\r\ry\"\r\r\"",
     Quoted(kLayout),
     {},
     QStringLiteral("line 6: unclosed quote")},
    {"UnclosedQuoteInTheHeader",
     "\"a,b\n1,2\n",
     Quoted(kLines),
     {},
     QStringLiteral("line 1: unclosed quote")},
    {"UnclosedQuoteInUtf16",
     Raw("\xFF\xFE") + Wide("a\n\"\"\"", 2, false),
     Quoted(),
     {},
     QStringLiteral("line 2: unclosed quote")},
};

class FormatTable : public testing::TestWithParam<FormatCase> {};

// Sizes 1 to 7 cut quotes, delimiters and CRLF pairs at each place; a failure names the line where
// the quote left open began, counting CRLF once and a lone CR or an empty line as one line each.
TEST_P(FormatTable, WritesTheExactBytesAtEveryBufferSize) {
    const FormatCase& c = GetParam();
    for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4}, std::size_t{5},
                             std::size_t{6}, std::size_t{7}, DecodingReader::kDefaultBufferSize}) {
        SCOPED_TRACE(size);
        try {
            // A Failure thrown here skips both checks and is judged in the handler below.
            const QByteArray output = ConvertBytesToJson(c.input, c.format, size);
            EXPECT_FALSE(c.failure) << "no failure";
            EXPECT_EQ(Escaped(output), Escaped(c.expected));
        } catch (const Failure& failure) {
            // A throw in a case without failure is compared with "no failure" and so fails,
            // showing the description.
            EXPECT_EQ(failure.description().toStdString(), c.failure.value_or("no failure").toStdString());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatTable, testing::ValuesIn(kFormatCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FormatJson, AFieldPastTheHeldLimitIsWrittenAsText) {
    // Digits are held while they may be a number; beyond the limit the field is a string, and
    // what was held comes out whole. A field that comes whole in one buffer is judged alike.
    const QByteArray limit(64 << 10, '7');
    // 1000 bytes spread each field over many reads, so the held digits of b cross many buffer
    // boundaries.
    for (std::size_t size : {std::size_t{1000}, DecodingReader::kDefaultBufferSize}) {
        SCOPED_TRACE(size);
        const QByteArray output =
            ConvertBytesToJson("a,b\n" + limit + "7," + limit + "\n", Typed({",", kLines, false}), size);
        // Plain == keeps the large outputs out of the failure message.
        EXPECT_TRUE(output == "{\"a\":\"" + limit + "7\",\"b\":" + limit + "}\n");
    }
}

TEST(FormatJson, LongHeadersAndRowsStreamThrough) {
    // More keys and output than one buffer holds, with every key repeated: too many openings to
    // build ahead, so the header is walked for each row.
    QByteArray header;
    QByteArray row;
    QByteArray object = "{";
    // Keys k0 to k49999 come twice, so column 50000 repeats k0 and must be named k0_2 with value
    // 50000.
    for (int i = 0; i < 100000; ++i) {
        const QByteArray key = "k" + QByteArray::number(i % 50000);
        header += (i ? "," : "") + key;
        row += (i ? "," : "") + QByteArray::number(i);
        object +=
            (i ? ",\"" : "\"") + key + (i >= 50000 ? "_2" : "") + "\":\"" + QByteArray::number(i) + "\"";
    }
    object += "}\n";
    // A 4096-byte buffer is far smaller than the header or either row.
    const QByteArray output =
        ConvertBytesToJson(header + "\n" + row + "\n" + row, {",", kLines, false}, 4096);
    EXPECT_TRUE(output == object + object);
}

} // namespace

namespace {

// A text of two keys and one record in a named encoding, with a delimiter of its own script. The
// fields and the delimiter are given in that encoding and in UTF-8.
struct EncodingCase {
    const char* name;
    const char* encoding;
    std::array<const char*, 5> encoded; // key, key, value, value, delimiter
    std::array<const char*, 5> utf8;
};

// Prints just the name, so a failing case is not dumped as raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case gives the same five items in its named encoding and in UTF-8; JSON output is checked
// against the UTF-8 column, the layout against the encoded bytes.
const EncodingCase kEncodingCases[] = {
    {"Windows1251",
     "windows-1251",
     {"\xe8\xec\xff", "\xe3\xee\xf0\xee\xe4", "\xcf\xb8\xf2\xf0", "\xcc\xee\xf1\xea\xe2\xe0", "\xe6"},
     {"имя", "город", "Пётр", "Москва", "ж"}},
    {"Koi8R",
     "KOI8-R",
     {"\xc9\xcd\xd1", "\xc7\xcf\xd2\xcf\xc4", "\xf0\xa3\xd4\xd2", "\xed\xcf\xd3\xcb\xd7\xc1", "\xd6"},
     {"имя", "город", "Пётр", "Москва", "ж"}},
    {"Iso8859_7",
     "iso-8859-7",
     {"\xfc\xed\xef\xec\xe1", "\xf0\xfc\xeb\xe7", "\xc1\xe8\xe7\xed\xdc", "\xd0\xdc\xf4\xf1\xe1", "\xf8"},
     {"όνομα", "πόλη", "Αθηνά", "Πάτρα", "ψ"}},
    // Second bytes in the ASCII range, "\" among them.
    {"ShiftJis",
     "shift_jis",
     {"\x96\xbc\x91\x4f", "\x93\x73\x8e\x73", "\x93\x8c\x8b\x9e", "\x83\x5c\x83\x74\x83\x67", "\x81\x45"},
     {"名前", "都市", "東京", "ソフト", "・"}},
    // Four-byte sequences.
    {"Gb18030",
     "gb18030",
     {"\xc3\xfb\xd7\xd6", "\xb3\xc7\xca\xd0", "\xb1\xb1\xbe\xa9", "\x94\x39\xfc\x36\xa2\xe3", "\xa3\xac"},
     {"名字", "城市", "北京", "😀€", "，"}},
};

class NamedEncodingTable : public testing::TestWithParam<EncodingCase> {};

// Names the encoding unmarked input is read in.
RecordFormat InEncoding(RecordFormat format, const char* encoding) {
    format.encoding = encoding;
    return format;
}

TEST_P(NamedEncodingTable, JsonIsUtf8AndTheLayoutKeepsTheBytes) {
    const EncodingCase& c = GetParam();
    // w1 and w2 also serve as the header of the marked input below.
    const auto& [k1, k2, v1, v2, d] = c.encoded;
    const auto& [u1, u2, w1, w2, ud] = c.utf8;
    // The delimiter is given decoded, so it must match the decoded text rather than the raw bytes.
    const QString delimiter = QString::fromUtf8(ud);
    // Header and record joined by CRLF, all in the named encoding.
    const QByteArray input = QByteArray(k1) + d + k2 + "\r\n" + v1 + d + v2;
    // Expected for the marked UTF-8 input below, whose header and record both hold the UTF-8
    // values.
    const QByteArray json =
        QByteArray("[\n{\"") + w1 + "\":\"" + w1 + "\",\"" + w2 + "\":\"" + w2 + "\"}\n]\n";
    const QByteArray layout = QByteArray("{\r\n\t{\r\n\t\"") + k1 + "\" : \"" + v1 + "\", \r\n\t\"" + k2 +
                              "\" : \"" + v2 + "\"\r\n\t}\r\n}";
    // Sizes 1, 2, 3 and 5 cut the multi-byte characters and the delimiter at every place,
    // four-byte sequences included.
    for (std::size_t size : {1, 2, 3, 5, 4096}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(
            Escaped(ConvertBytesToJson(input, InEncoding(Json(ud), c.encoding), size)),
            Escaped(QByteArray("[\n{\"") + u1 + "\":\"" + w1 + "\",\"" + u2 + "\":\"" + w2 + "\"}\n]\n"));
        // The layout writes the encoded bytes back as they came.
        EXPECT_EQ(Escaped(ConvertBytesToJson(input, InEncoding(RecordFormat(delimiter), c.encoding), size)),
                  Escaped(layout));
    }
    // Keys given in place of the header are written in the encoding too, and so is a key that
    // names the record's own values.
    const RecordFormat given = Keyed(InEncoding(RecordFormat(delimiter), c.encoding),
                                     {QString::fromUtf8(u1), QString::fromUtf8(u2)});
    // The given UTF-8 keys are encoded into the named encoding, so the output matches the layout
    // of the header case byte for byte.
    EXPECT_EQ(Escaped(ConvertBytesToJson(QByteArray(v1) + d + v2, given)), Escaped(layout));
    // A mark decides: the same UTF-8 text marked reads as UTF-8 whatever was named.
    const QByteArray marked = QByteArray("\xEF\xBB\xBF") + w1 + ud + w2 + "\n" + w1 + ud + w2;
    EXPECT_EQ(Escaped(ConvertBytesToJson(marked, InEncoding(Json(ud), c.encoding))), Escaped(json));
}

INSTANTIATE_TEST_SUITE_P(Encodings, NamedEncodingTable, testing::ValuesIn(kEncodingCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A byte the encoding lacks and a sequence cut by the end of input each become one replacement
// character, with the text around them decoded as usual.
TEST(NamedEncoding, InvalidBytesAndACutCharacterAreReplaced) {
    const struct {
        const char* encoding;
        QByteArray input;
        QByteArray value;
    } cases[] = {
        {"windows-1251", "k\na\x98z", "a\xEF\xBF\xBDz"},
        {"shift_jis", "k\na\xFF\x83\x5c", "a\xEF\xBF\xBD\xE3\x82\xBD"},
        {"shift_jis", "k\na\x83", "a\xEF\xBF\xBD"},
        {"gb18030", "k\n\x81\x30", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toHex(' ').toStdString());
        // The same result at sizes 1 and 2 shows replacement depends on the bytes alone, not on
        // where reads end.
        for (std::size_t size : {1, 2, 4096})
            EXPECT_EQ(Escaped(ConvertBytesToJson(c.input, InEncoding(Json(), c.encoding), size)),
                      Escaped("[\n{\"k\":\"" + c.value + "\"}\n]\n"));
    }
}

TEST(NamedEncoding, NamesAreThoseOfIconv) {
    for (const char* name : {"windows-1251", "KOI8-R", "iso-8859-15", "shift_jis", "gb18030", "cp437"})
        EXPECT_TRUE(IsKnownEncoding(name)) << name;
    // Empty, unknown, and a name with a //TRANSLIT suffix are all rejected.
    for (const char* name : {"", "no-such-encoding", "utf-8//TRANSLIT"})
        EXPECT_FALSE(IsKnownEncoding(name)) << name;
    // KeepsAscii holds for shift_jis but not for a wide or EBCDIC encoding.
    EXPECT_TRUE(KeepsAscii("shift_jis"));
    EXPECT_FALSE(KeepsAscii("UTF-16LE"));
    EXPECT_FALSE(KeepsAscii("EBCDIC-US"));
    QByteArray bytes;
    // EncodeNamed returns false when a character has no byte in the encoding, yet still fills
    // bytes, with ? in that character's place.
    EXPECT_FALSE(EncodeNamed(QString::fromUtf8("ж€"), "koi8-r", bytes));
    EXPECT_EQ(bytes, "\xd6?");
}

} // namespace
