// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileNames.h"

#include "support/CaseNames.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>

using namespace tessaline;
using test::Escaped;

namespace {

using tessaline::test::PrintTo;

// Bytes of a file name and the string they must decode to, with a name for the case.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QString decoded;
};

// Each byte becomes the code unit 0xDC00 plus the byte, a lone low surrogate; for example 0xE9
// becomes U+DCE9. This is the form a decoded name gives to bytes that are not valid UTF-8.
QString Escapes(std::initializer_list<unsigned char> bytes) {
    QString s;
    for (unsigned char b : bytes)
        s += QChar(char16_t(0xDC00 + b));
    return s;
}

class FileNameDecoding : public testing::TestWithParam<DecodeCase> {};

// Decoding must give the expected string, and encoding that string must give the same bytes back.
TEST_P(FileNameDecoding, DecodesAndEncodesBack) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(DecodeFileName(c.bytes), c.decoded);
    EXPECT_EQ(Escaped(EncodeFileName(c.decoded)), Escaped(c.bytes));
}

// Valid UTF-8, even a leading U+FEFF and U+10FFFF, decodes as text; every byte of a truncated,
// overlong, surrogate-encoding or out-of-range sequence becomes its own escape, and so does a lone
// continuation byte, 0xFF or 0xFE.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameDecoding,
    testing::Values(DecodeCase{"ascii", "data.csv", "data.csv"},
                    DecodeCase{"two-byte", "caf\xC3\xA9.csv", QString::fromUtf8("caf\xC3\xA9.csv")},
                    DecodeCase{"four-byte", "\xF0\x9F\x98\x80", QString::fromUcs4(U"\U0001F600", 1)},
                    DecodeCase{"leading mark kept", "\xEF\xBB\xBF;", QString(QChar(0xFEFF)) + u';'},
                    DecodeCase{"latin-1 byte", "caf\xE9.csv", "caf" + Escapes({0xE9}) + ".csv"},
                    DecodeCase{"lone continuation", "\x80", Escapes({0x80})},
                    DecodeCase{"cut short at the end", "a\xC3", "a" + Escapes({0xC3})},
                    DecodeCase{"cut short before ascii", "\xE2\x82z", Escapes({0xE2, 0x82}) + "z"},
                    DecodeCase{"overlong", "\xC0\xAF", Escapes({0xC0, 0xAF})},
                    DecodeCase{"overlong three-byte", "\xE0\x80\xAF", Escapes({0xE0, 0x80, 0xAF})},
                    DecodeCase{"encoded surrogate", "\xED\xB2\x80", Escapes({0xED, 0xB2, 0x80})},
                    DecodeCase{"past U+10FFFF", "\xF4\x90\x80\x80", Escapes({0xF4, 0x90, 0x80, 0x80})},
                    DecodeCase{"highest code point", "\xF4\x8F\xBF\xBF", QString::fromUcs4(U"\U0010FFFF", 1)},
                    DecodeCase{"ff and fe", "\xFF\xFE", Escapes({0xFF, 0xFE})}));

// 2000 random names of 1 to 12 bytes must survive decoding and encoding unchanged; the fixed seed
// makes a failing name come back on every run.
TEST(FileNameDecoding, AnyBytesComeBackUnchanged) {
    std::mt19937 random(20240501);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(int(random() % 12) + 1, '\0');
        for (char& b : bytes) {
            // Mostly high bytes, so that valid and broken sequences both turn up.
            const auto r = random();
            // About a quarter of the bytes are printable ASCII from 0x20 to 0x7F and the rest are
            // 0x80 to 0xFF.
            b = char(r % 4 == 0 ? 0x20 + r % 0x60 : 0x80 + r % 0x80);
        }
        ASSERT_EQ(Escaped(EncodeFileName(DecodeFileName(bytes))), Escaped(bytes));
    }
}

// U+DC41 would escape byte 0x41, which decodes as plain ASCII, so no decoded name holds it; such
// lone surrogates, like U+D800, are written as their three-byte form instead of one byte.
TEST(FileNameEncoding, LoneSurrogatesThatNoNameHoldsBecomeThreeBytes) {
    EXPECT_EQ(EncodeFileName(QString(QChar(0xD800))), QByteArray("\xED\xA0\x80"));
    EXPECT_EQ(EncodeFileName(QString(QChar(0xDC41))), QByteArray("\xED\xB1\x81"));
}

// Bytes of a name and the text QuotedName must give for it.
struct QuoteCase {
    QByteArray bytes;
    QString quoted;
};

// A name is known by its quoted form, which shows every byte in printable characters.
void PrintTo(const QuoteCase& c, std::ostream* os) {
    *os << c.quoted.toStdString();
}

class NameQuoting : public testing::TestWithParam<QuoteCase> {};

// The bytes are decoded first, so bytes that are not valid UTF-8 reach QuotedName as escapes.
TEST_P(NameQuoting, QuotesAsLsDoes) {
    EXPECT_EQ(QuotedName(DecodeFileName(GetParam().bytes)), GetParam().quoted);
}

// The forms of GNU ls --quoting-style=shell-escape in a UTF-8 locale.
INSTANTIATE_TEST_SUITE_P(
    Names, NameQuoting,
    testing::Values(QuoteCase{"/tmp/plain-name_1.csv", "/tmp/plain-name_1.csv"},
                    QuoteCase{"a%b+c,d:e@f]g{h}mid~x#y", "a%b+c,d:e@f]g{h}mid~x#y"},
                    QuoteCase{"caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")}, QuoteCase{"", "''"},
                    QuoteCase{"sp ace", "'sp ace'"}, QuoteCase{"~home", "'~home'"}, QuoteCase{"#h", "'#h'"},
                    QuoteCase{"x=y", "'x=y'"}, QuoteCase{"don't", "\"don't\""},
                    QuoteCase{"it's $5", "'it'\\''s $5'"}, QuoteCase{"a\nb", "'a'$'\\n''b'"},
                    QuoteCase{"\r", "''$'\\r'"}, QuoteCase{"t\tab", "'t'$'\\t''ab'"},
                    QuoteCase{"c\x01\x1b"
                              "d",
                              "'c'$'\\001\\033''d'"},
                    QuoteCase{"g\x7fh", "'g'$'\\177''h'"}, QuoteCase{"x\xC2\x80y", "'x'$'\\302\\200''y'"},
                    QuoteCase{"\xFF", "''$'\\377'"}, QuoteCase{"a\xE9 b", "'a'$'\\351'' b'"},
                    QuoteCase{"\xEF\xBB\xBF;", u'\'' + QString(QChar(0xFEFF)) + QStringLiteral(";'")}));

} // namespace
