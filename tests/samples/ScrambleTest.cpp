// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scramble.h"
#include "Failure.h"
#include "support/CaseNames.h"
#include "Windows1252.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace tessaline {
namespace {

using test::PrintTo;

std::string Codes(const QString& text) {
    std::string out;
    for (QChar ch : text)
        out += QString::number(ch.unicode(), 16).toStdString() + ' ';
    return out;
}

// Every code from 1 to 255, eight times over. For a key of up to eight characters whose length
// shares no factor with 255 (3, 5, 17), each code meets each key position: round-tripping this
// text then covers every character of every text whose codes lie in 1 to 255.
QString EveryCodeAtEveryKeyPosition() {
    QByteArray bytes;
    for (int round = 0; round < 8; ++round)
        for (int code = 1; code <= 255; ++code)
            bytes.append(static_cast<char>(code));
    return DecodeWindows1252(bytes);
}

struct NamedKey {
    const char* name;
    QString key;
};

const NamedKey kKeys[] = {
    {"SampleListKey", kSampleListKey.toString()},
    {"Code255", QStringLiteral("\u00FF")},
    {"Code1", QStringLiteral("\u0001")},
    {"HighAndLowCodes", QStringLiteral("\u20AC~\u00E9Z\u0001\u00FF0")},
};

class ScrambleRoundTrip : public testing::TestWithParam<NamedKey> {};

TEST_P(ScrambleRoundTrip, RestoresEveryCodeFrom1To255) {
    const QString key = GetParam().key;
    const QString plain = EveryCodeAtEveryKeyPosition();
    const QString scrambled = ScrambleText(plain, key);

    ASSERT_EQ(scrambled.size(), plain.size());
    QByteArray scrambledCodes;
    ASSERT_TRUE(EncodeWindows1252Exactly(scrambled, scrambledCodes));
    EXPECT_EQ(scrambledCodes.indexOf('\0'), -1) << "a scrambled code left the range 1 to 255";
    EXPECT_EQ(UnscrambleText(scrambled, key), plain);
}

INSTANTIATE_TEST_SUITE_P(Keys, ScrambleRoundTrip, testing::ValuesIn(kKeys), test::CaseName<NamedKey>);

TEST(ScrambleText, EmptyTextStaysEmptyWithoutYielding) {
    int yields = 0;
    const YieldToEvents count = [&] { ++yields; };
    EXPECT_TRUE(ScrambleText(u"", kSampleListKey, count).isEmpty());
    EXPECT_TRUE(UnscrambleText(u"", kSampleListKey, count).isEmpty());
    EXPECT_EQ(yields, 0);
}

// Worked out by hand from the codes of the page, key "marigold" (m 109, a 97, r 114, i 105,
// g 103, o 111, l 108, d 100):
//   "/" 47+109=156 œ   "S" 83+97=180 ´   "a" 97+114=211 Ó   "m" 109+105=214 Ö
//   "p" 112+103=215 ×  "l" 108+111=219 Û  "e" 101+108=209 Ñ  "s" 115+100=215 ×
//   the key starts over: "/" 47+109=156 œ  "a" 97+97=194 Â  "." 46+114=160 NBSP  "c" 99+105=204 Ì
//   "s" 115+103=218 Ú  "v" 118+111=229 å  "|" 124+108=232 è
//   "é" 233+100=333, past 255: 78 N     "’" 146+109=255 stays ÿ     "ÿ" 255+97=352: 97 a
//   "ā" is not in the page, so "?" 63+114=177 ±
const QString kPlain = QStringLiteral("/Samples/a.csv|\u00E9\u2019\u00FF\u0101");
const QString kScrambled = QStringLiteral("\u0153\u00B4\u00D3\u00D6\u00D7\u00DB\u00D1\u00D7\u0153\u00C2\u00A0"
                                          "\u00CC\u00DA\u00E5\u00E8N\u00FFa\u00B1");

TEST(ScrambleText, GivesTheHandWorkedResult) {
    const QString scrambled = ScrambleText(kPlain, kSampleListKey);
    EXPECT_EQ(scrambled, kScrambled) << Codes(scrambled);
}

TEST(UnscrambleText, GivesTheHandWorkedResult) {
    // "False" is what an absent setting reads as:
    //   "F" 70-109=-39: 216 Ø   "a" 97-97=0, below 1: 255 ÿ   "l" 108-114=-6: 249 ù
    //   "s" 115-105=10 LF       "e" 101-103=-2: 253 ý
    const QString plain = UnscrambleText(u"False", kSampleListKey);
    EXPECT_EQ(plain, QStringLiteral("\u00D8\u00FF\u00F9\n\u00FD")) << Codes(plain);
    // The character the page lacks stays "?": unscrambling gives back the page's view of the text.
    EXPECT_EQ(UnscrambleText(kScrambled, kSampleListKey),
              QStringLiteral("/Samples/a.csv|\u00E9\u2019\u00FF?"));
}

TEST(ScrambleText, YieldsOnceBeforeEachCharacter) {
    const QString text = QStringLiteral("C:\\Samples\\x.csv");
    int yields = 0;
    const QString scrambled = ScrambleText(text, kSampleListKey, [&] { ++yields; });
    EXPECT_EQ(yields, text.size());
    yields = 0;
    EXPECT_EQ(UnscrambleText(scrambled, kSampleListKey, [&] { ++yields; }), text);
    EXPECT_EQ(yields, text.size());
}

using Routine = QString (*)(QStringView, QStringView, const YieldToEvents&);

class ScrambleLimits : public testing::TestWithParam<Routine> {};

TEST_P(ScrambleLimits, TakesUpTo32767CharactersAndFailsBeyondWithoutYielding) {
    const Routine routine = GetParam();
    EXPECT_EQ(routine(QString(kMaxScrambleLength, u'x'), kSampleListKey, {}).size(), kMaxScrambleLength);

    int yields = 0;
    try {
        routine(QString(kMaxScrambleLength + 1, u'x'), kSampleListKey, [&] { ++yields; });
        ADD_FAILURE() << "no failure for 32768 characters";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(), QStringLiteral("Overflow"));
    }
    EXPECT_EQ(yields, 0);
}

TEST_P(ScrambleLimits, EmptyKeyFailsInsteadOfReadingPastIt) {
    const Routine routine = GetParam();
    EXPECT_TRUE(routine(u"", u"", {}).isEmpty());
    try {
        routine(u"abc", u"", {});
        ADD_FAILURE() << "no failure for an empty key";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(), QStringLiteral("Invalid procedure call or argument"));
    }
}

INSTANTIATE_TEST_SUITE_P(BothRoutines, ScrambleLimits, testing::Values(&ScrambleText, &UnscrambleText),
                         [](const testing::TestParamInfo<Routine>& param) {
                             return param.param == &ScrambleText ? "Scramble" : "Unscramble";
                         });

} // namespace
} // namespace tessaline
