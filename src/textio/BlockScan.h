// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaline {

// Block masks: for a block of 64 bytes (64 `char` or 32 `char16_t` units), a 64-bit mask whose
// bit i says whether unit i belongs to a class of units: some chosen units (UnitsOf), the bytes
// that JSON escapes (JsonEscapes), the bytes outside ASCII (NonAscii). Set bits are taken one at
// a time with std::countr_zero, so a search tests a whole block per step and a caller that walks
// many hits in one block computes its mask once (BlockCursor).
//
// Contract: BlockMask() reads exactly kBlockUnits<Unit> units; PartialMask() reads the `n` units
// it is given, fewer than a block, and no more, and leaves the bits from n on clear. Bits 32 to 63
// of a char16_t block are always clear. The SSE2 path is taken where the compiler targets SSE2;
// the plain path builds everywhere and is chosen with `Simd` = false, so that tests cover both.

#if defined(__SSE2__)
inline constexpr bool kSimdScan = true;
#else
inline constexpr bool kSimdScan = false;
#endif

template <typename Unit> inline constexpr std::size_t kBlockUnits = 64 / sizeof(Unit);

// Units equal to one of up to four chosen ones (unused places repeat the first).
template <typename Unit> struct UnitsOf {
    static_assert(sizeof(Unit) == 1 || sizeof(Unit) == 2);
    Unit units[4];

    template <typename... Us>
    requires(sizeof...(Us) >= 1 && sizeof...(Us) <= 4) explicit constexpr UnitsOf(Us... us)
        : units{Unit(us)...} {
        for (std::size_t i = sizeof...(Us); i < 4; ++i)
            units[i] = units[0];
    }

    constexpr bool test(Unit u) const noexcept {
        return u == units[0] || u == units[1] || u == units[2] || u == units[3];
    }
#if defined(__SSE2__)
    __m128i test(__m128i v) const noexcept {
        const auto eq = [&](Unit u) {
            if constexpr (sizeof(Unit) == 1)
                return _mm_cmpeq_epi8(v, _mm_set1_epi8(char(u)));
            else
                return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(u)));
        };
        return _mm_or_si128(_mm_or_si128(eq(units[0]), eq(units[1])),
                            _mm_or_si128(eq(units[2]), eq(units[3])));
    }
#endif
};

// The bytes that JSON string content escapes: `"`, `\` and those below 20 hex (JsonText.h); with
// `LineEnds` false, all of them but CR and LF.
template <bool LineEnds = true> struct JsonEscapes {
    static constexpr bool test(char c) noexcept {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && (LineEnds || (byte != '\r' && byte != '\n'))) || byte == '"' || byte == '\\';
    }
#if defined(__SSE2__)
    static __m128i test(__m128i v) noexcept {
        __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
        if constexpr (!LineEnds)
            control = _mm_andnot_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                control);
        return _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    }
#endif
};

// Bytes from 80 hex on: the parts of a UTF-8 sequence of more than one byte.
struct NonAscii {
    static constexpr bool test(char c) noexcept { return static_cast<unsigned char>(c) >= 0x80; }
#if defined(__SSE2__)
    static __m128i test(__m128i v) noexcept {
        return v;
    } // the top bit of each byte is the answer
#endif
};

template <typename Unit, typename Class>
std::uint64_t PartialMask(const Unit* p, std::size_t n, const Class& c) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < n; ++i)
        mask |= std::uint64_t(c.test(p[i])) << i;
    return mask;
}

template <bool Simd = kSimdScan, typename Unit, typename Class>
[[gnu::always_inline]] inline std::uint64_t BlockMask(const Unit* p, const Class& c) {
#if defined(__SSE2__)
    if constexpr (Simd) {
        const auto lane = [&](int k) {
            return c.test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + k));
        };
        const auto bits = [](__m128i v) { return std::uint64_t(unsigned(_mm_movemask_epi8(v))); };
        if constexpr (sizeof(Unit) == 1)
            return bits(lane(0)) | bits(lane(1)) << 16 | bits(lane(2)) << 32 | bits(lane(3)) << 48;
        else // two lanes of eight units packed to one mask byte each
            return bits(_mm_packs_epi16(lane(0), lane(1))) | bits(_mm_packs_epi16(lane(2), lane(3))) << 16;
    }
#endif
    return PartialMask(p, kBlockUnits<Unit>, c);
}

// The mask of the `n` units at `p`: a whole block's or a partial one's.
template <bool Simd = kSimdScan, typename Unit, typename Class>
std::uint64_t MaskOf(const Unit* p, std::size_t n, const Class& c) {
    return n >= kBlockUnits<Unit> ? BlockMask<Simd>(p, c) : PartialMask(p, n, c);
}

// The position of the first unit of the class among the `n` units at `p`, fewer than a block, or
// n. With SIMD, eight bytes at a time: the short fields and values searched one by one are
// mostly shorter than a block, and a load of exactly eight bytes reads nothing past them.
template <bool Simd = kSimdScan, typename Unit, typename Class>
std::size_t FindInPartialBlock(const Unit* p, std::size_t n, const Class& c) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if constexpr (Simd) {
        constexpr std::size_t kWord = 8 / sizeof(Unit);
        for (; i + kWord <= n; i += kWord) {
            const __m128i hit = c.test(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i)));
            // The upper eight bytes were loaded as zeros: their bits say nothing.
            const unsigned bits = sizeof(Unit) == 1
                                      ? unsigned(_mm_movemask_epi8(hit)) & 0xFF
                                      : unsigned(_mm_movemask_epi8(_mm_packs_epi16(hit, hit))) & 0xF;
            if (bits != 0)
                return i + std::size_t(std::countr_zero(bits));
        }
    }
#endif
    while (i < n && !c.test(p[i]))
        ++i;
    return i;
}

// The position of the first unit of `text` at or after `from` in the class, or text.size().
template <bool Simd = kSimdScan, typename Unit, typename Class>
std::size_t FindFirst(std::basic_string_view<Unit> text, std::size_t from, const Class& c) {
    std::size_t i = from;
    for (; i + kBlockUnits<Unit> <= text.size(); i += kBlockUnits<Unit>) {
        if (const std::uint64_t mask = BlockMask<Simd>(text.data() + i, c); mask != 0)
            return i + std::size_t(std::countr_zero(mask));
    }
    return i >= text.size() ? text.size() : i + FindInPartialBlock<Simd>(text.data() + i, text.size() - i, c);
}

template <typename Unit, typename... Units>
std::size_t FindUnit(std::basic_string_view<Unit> text, std::size_t from, Units... units) {
    return FindFirst(text, from, UnitsOf<Unit>(units...));
}

// Walks the units of a class in one text, by blocks at multiples of kBlockUnits from its start:
// a caller that asks for many hits in one block has its mask computed once.
template <typename Unit, typename Class, bool Simd = kSimdScan> class BlockCursor {
public:
    using View = std::basic_string_view<Unit>;
    static constexpr std::size_t kBlock = kBlockUnits<Unit>;

    explicit BlockCursor(Class c) : m_class(c) {}

    // Forgets the block it read last: call it when the text's units or its size may have changed.
    void reset() noexcept {
        m_text = nullptr;
        m_mask = 0;
    }

    // The position of the next unit of the class in `text` at or after `pos`, or text.size().
    std::size_t next(View text, std::size_t pos) { return find<false>(text, pos, text.size()); }

    // The same, looking no further than `limit` (at most text.size()), which it returns when
    // there is none before it. It reads no block past the one that holds limit - 1, so that
    // stretches asked for in order have each block read once.
    std::size_t next(View text, std::size_t pos, std::size_t limit) { return find<true>(text, pos, limit); }

private:
    // Inline where the answer is in the block read last, as for most fields.
    template <bool Limited>
    [[gnu::always_inline]] inline std::size_t find(View text, std::size_t pos, std::size_t limit) {
        const std::size_t block = pos - pos % kBlock;
        if (block == m_block && text.data() == m_text) [[likely]] {
            if (const std::uint64_t left = m_mask & (~std::uint64_t{0} << (pos - block)); left != 0) {
                const std::size_t hit = block + std::size_t(std::countr_zero(left));
                return Limited ? std::min(hit, limit) : hit;
            }
            pos = block + kBlock;
        }
        return nextInLaterBlocks(text, pos, limit);
    }

    [[gnu::noinline]] std::size_t nextInLaterBlocks(View text, std::size_t pos, std::size_t limit) {
        for (;; pos += kBlock) {
            const std::size_t block = pos - pos % kBlock;
            if (block >= limit)
                return limit;
            m_text = text.data();
            m_block = block;
            m_mask = MaskOf<Simd>(text.data() + block, text.size() - block, m_class);
            if (const std::uint64_t left = m_mask & (~std::uint64_t{0} << (pos - block)); left != 0)
                return std::min(block + std::size_t(std::countr_zero(left)), limit);
            pos = block;
        }
    }

    Class m_class;
    const Unit* m_text = nullptr;
    std::size_t m_block = 0;
    std::uint64_t m_mask = 0;
};

} // namespace tessaline
