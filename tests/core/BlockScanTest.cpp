// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace tessaline;

namespace {

// Texts of 130 units, two blocks and a bit, in which the units a class marks sit at many places,
// next to ones that look like them: bytes a bit off, UTF-16 units whose high or low byte is one.
template <typename Unit> std::vector<std::basic_string<Unit>> Texts(const std::vector<Unit>& alphabet) {
    std::vector<std::basic_string<Unit>> texts;
    std::uint32_t seed = 12345;
    const auto draw = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (std::size_t every : {1, 3, 37, 200}) {
        std::basic_string<Unit> text;
        for (std::size_t i = 0; i < 130; ++i)
            text.push_back(i % every == 0 ? alphabet[draw() % alphabet.size()] : Unit('a'));
        texts.push_back(text);
    }
    return texts;
}

template <typename Unit, typename Class>
std::uint64_t NaiveMask(const Unit* p, std::size_t n, const Class& c) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (c.test(p[i]))
            mask |= std::uint64_t{1} << i;
    }
    return mask;
}

// Every search agrees with a naive one: the mask of a block at every offset and length, the
// first hit at every start of every length up to 130 units, a cursor's walk of all hits, and its
// answers for stretches of many lengths taken in order.
template <bool Simd, typename Unit, typename Class>
void ExpectScansAgree(const std::vector<Unit>& alphabet, const Class& c) {
    for (const auto& text : Texts(alphabet)) {
        for (std::size_t offset = 0; offset < 64; ++offset) {
            for (std::size_t n = 0; n <= kBlockUnits<Unit> && offset + n <= text.size(); ++n) {
                ASSERT_EQ((MaskOf<Simd>(text.data() + offset, n, c)), NaiveMask(text.data() + offset, n, c))
                    << "offset " << offset << ", " << n << " units";
            }
        }
        for (std::size_t length = 0; length <= text.size(); ++length) {
            const std::basic_string_view<Unit> view(text.data(), length);
            std::vector<std::size_t> hits;
            for (std::size_t i = 0; i < length; ++i) {
                if (c.test(view[i]))
                    hits.push_back(i);
            }
            for (std::size_t from = 0; from <= length; ++from) {
                const auto next = std::lower_bound(hits.begin(), hits.end(), from);
                ASSERT_EQ(FindFirst<Simd>(view, from, c), next == hits.end() ? length : *next)
                    << "length " << length << ", from " << from;
            }
            BlockCursor<Unit, Class, Simd> cursor(c);
            std::vector<std::size_t> walked;
            for (std::size_t pos = 0; (pos = cursor.next(view, pos)) < length; ++pos)
                walked.push_back(pos);
            ASSERT_EQ(walked, hits) << "length " << length;
            // Stretches in order, as a writer asks about the pieces of a buffer.
            BlockCursor<Unit, Class, Simd> stretches(c);
            for (std::size_t start = 0, end; start < length; start = end) {
                end = std::min(length, start + 1 + start % 41);
                const auto next = std::lower_bound(hits.begin(), hits.end(), start);
                ASSERT_EQ(stretches.next(view, start, end), next == hits.end() ? end : std::min(*next, end))
                    << "length " << length << ", stretch " << start << " to " << end;
            }
        }
    }
}

template <bool Simd> void ExpectAllClassesAgree() {
    const std::vector<char> bytes = {',',    '\r',   '\n',   '"', '\\', '\0', '\x1F', ' ', '\x7F',
                                     '\x80', '\xFF', '\xAC', '-', '+',  '!',  '\x0C', 'a', 'b'};
    {
        SCOPED_TRACE("three bytes");
        ExpectScansAgree<Simd>(bytes, UnitsOf<char>(',', '\r', '\n'));
    }
    {
        SCOPED_TRACE("four bytes, one outside ASCII");
        ExpectScansAgree<Simd>(bytes, UnitsOf<char>('\xAC', '\r', '\n', '"'));
    }
    {
        SCOPED_TRACE("one byte");
        ExpectScansAgree<Simd>(bytes, UnitsOf<char>('"'));
    }
    {
        SCOPED_TRACE("JSON escapes");
        ExpectScansAgree<Simd>(bytes, JsonEscapes());
    }
    {
        SCOPED_TRACE("JSON escapes but line ends");
        ExpectScansAgree<Simd>(bytes, JsonEscapes<false>());
    }
    {
        SCOPED_TRACE("non-ASCII");
        ExpectScansAgree<Simd>(bytes, NonAscii());
    }
    const std::vector<char16_t> units = {u',',   u'\r',  u'\n',  u'"',   0x012C, 0x2C00, 0x2C2C,
                                         0xFF2C, 0xFFFF, 0x8000, 0x00AC, 0xD800, u'a',   u'b'};
    {
        SCOPED_TRACE("four UTF-16 units");
        ExpectScansAgree<Simd>(units, UnitsOf<char16_t>(u',', u'\r', u'\n', u'"'));
    }
    {
        SCOPED_TRACE("UTF-16 units beyond one byte");
        ExpectScansAgree<Simd>(units, UnitsOf<char16_t>(char16_t(0xFF2C), char16_t(0x8000)));
    }
}

TEST(BlockScan, SimdScansAgreeWithANaiveScan) {
    ExpectAllClassesAgree<kSimdScan>();
}

TEST(BlockScan, PlainScansAgreeWithANaiveScan) {
    ExpectAllClassesAgree<false>();
}

// A cursor reads a text's blocks once, but a new text at the same place is read anew after reset().
TEST(BlockScan, CursorReadsATextAnewAfterReset) {
    std::string text(100, 'a');
    BlockCursor<char, UnitsOf<char>> cursor(UnitsOf<char>(','));
    EXPECT_EQ(cursor.next(text, 0), text.size());
    text[70] = ',';
    cursor.reset();
    EXPECT_EQ(cursor.next(text, 0), 70u);
    EXPECT_EQ(cursor.next(text, 71), text.size());
}

} // namespace
