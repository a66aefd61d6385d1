// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace tessaline;

namespace {

// UTF-8 from its definition rather than from a table: the code point that `n` bytes spell, or -1
// when they are not a well-formed sequence of n bytes.
long NaiveDecode(const unsigned char* p, int n) {
    static constexpr unsigned char kLeadMarks[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    static constexpr unsigned char kLeadMasks[] = {0, 0x80, 0xE0, 0xF0, 0xF8};
    static constexpr long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if ((p[0] & kLeadMasks[n]) != kLeadMarks[n])
        return -1;
    long code = p[0] & ~kLeadMasks[n] & 0xFF;
    for (int k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return -1;
        code = code << 6 | (p[k] & 0x3F);
    }
    if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    return code;
}

// Whether the `k` bytes at `p` begin some well-formed sequence: completed by any second byte and
// the lowest continuation bytes after it.
bool NaiveBeginsSequence(const unsigned char* p, int k) {
    for (int n = k; n <= 4; ++n) {
        for (int second = 0x80; second <= 0xBF; ++second) {
            unsigned char bytes[4] = {p[0], k > 1 ? p[1] : (unsigned char)second, 0x80, 0x80};
            for (int i = 2; i < k; ++i)
                bytes[i] = p[i];
            if (NaiveDecode(bytes, n) >= 0)
                return true;
        }
    }
    return false;
}

// Every lead byte with every second byte and telling third and fourth bytes (ASCII, the lowest and
// highest continuation byte, a lead),
// whole and cut short: the length of a well-formed sequence, else the maximal subpart and whether it was cut.
TEST(Utf8, ReadsSequencesAsTheDefinitionSays) {
    const unsigned char later[] = {0x41, 0x80, 0xBF, 0xC0};
    for (int lead = 0; lead < 0x100; ++lead) {
        const unsigned char leadByte = (unsigned char)lead;
        const bool startsSequence = lead >= 0x80 && NaiveBeginsSequence(&leadByte, 1);
        for (int second = 0; second < 0x100; ++second) {
            for (unsigned char third : later) {
                for (unsigned char fourth : later) {
                    const unsigned char bytes[4] = {(unsigned char)lead, (unsigned char)second, third,
                                                    fourth};
                    for (std::size_t available = 1; available <= 4; ++available) {
                        Utf8Sequence expected;
                        for (int n = 1; n <= int(available) && expected.length == 0; ++n) {
                            if (NaiveDecode(bytes, n) >= 0)
                                expected = {n, n};
                        }
                        if (expected.length == 0) {
                            while (expected.fitting < int(available) &&
                                   NaiveBeginsSequence(bytes, expected.fitting + 1))
                                ++expected.fitting;
                            expected.cut = expected.fitting == int(available) && startsSequence;
                        }
                        const Utf8Sequence read = ReadUtf8Sequence(bytes, available);
                        ASSERT_TRUE(read.length == expected.length && read.fitting == expected.fitting &&
                                    read.cut == expected.cut)
                            << std::hex << lead << " " << second << " " << int(third) << " " << int(fourth)
                            << ", " << available << " bytes: length " << read.length << " fitting "
                            << read.fitting << " cut " << read.cut;
                    }
                }
            }
        }
    }
}

// Every code point encodes as Qt encodes it, and reads back as one sequence of that length.
TEST(Utf8, EncodesEveryCodePointAsQtDoes) {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        char bytes[4];
        const int length = EncodeUtf8(code, bytes);
        ASSERT_EQ(QByteArray(bytes, length), QStringView(QChar::fromUcs4(code)).toUtf8()) << std::hex << std::uint32_t(code);
        ASSERT_EQ(ReadUtf8Sequence(reinterpret_cast<const unsigned char*>(bytes), 4).length, length);
    }
}

} // namespace
