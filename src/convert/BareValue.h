// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RawFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaline {

// Which fields JSON may write bare.
struct BareValues {
    bool numbers = false;     // numbers, true and false
    bool emptyIsNull = false; // an empty field as null
};

// Decides, as a field's units arrive in pieces cut anywhere, whether the whole field is a JSON
// value that may be written bare: a number by RFC 8259's grammar
//   -? (0 | [1-9][0-9]*) (\.[0-9]+)? ([eE][+-]?[0-9]+)?
// or `true` or `false`. The grammar alone decides: nothing is parsed into a number, so the
// field is written byte for byte as it stands, and `0050`, `+1`, `.5`, `1.`, ` 12` stay text.
//
// A field that comes whole, in one piece, is judged at once by whole(). The units of a field
// that comes in pieces are held while it may still be such a value (at most kHeldLimit, beyond
// which the field is text, as a whole field of that length is), so memory does not grow with
// the field. Without `numbers`, nothing is bare but the null that `emptyIsNull` makes of an
// empty field.
template <typename Unit> class BareValue {
public:
    using View = std::basic_string_view<Unit>;
    static constexpr std::size_t kHeldLimit = std::size_t{64} << 10;

    explicit BareValue(BareValues values)
        : m_start(values.numbers ? kStart : kEmptyOnly), m_emptyIsNull(values.emptyIsNull), m_state(m_start),
          m_textAtStart(kTextAtStart[values.numbers].data()) {}

    // Whether the field may still be bare; false once a unit broke the grammar.
    bool undecided() const noexcept { return m_state != kText; }

    enum class Ending {
        Text, // a string (such as `1e` or `tru`)
        Bare, // written bare, as it stands
        Null, // an empty field written as null
    };

    // How a field that came whole, as `text`, is written; `padded`: as in shortField().
    TESSALINE_INLINE Ending whole(View text, bool padded = false) const noexcept {
        const std::size_t n = text.size();
        if (n == 0)
            return m_emptyIsNull ? Ending::Null : Ending::Text;
        // Most fields are told by their first unit, and most numbers (short, of digits and a
        // dot) a word at a time.
        if (textAtStart(text[0]))
            return Ending::Text;
        if constexpr (sizeof(Unit) == 1 && std::endian::native == std::endian::little) {
            if (n <= kShort) {
                if (const Short verdict = shortField(text, padded); verdict != Short::Unsure)
                    return verdict == Short::Bare ? Ending::Bare : Ending::Text;
            }
        }
        return n <= kHeldLimit && kAccepts[walk(kStart, text)] ? Ending::Bare : Ending::Text;
    }

    // Takes `text`, the next piece of an undecided field: true when it is held, false when the
    // field is text (then neither `text` nor any later piece is held).
    bool take(View text) {
        if (m_size + text.size() > kHeldLimit) {
            m_state = kText;
            return false;
        }
        m_state = walk(m_state, text);
        if (m_state == kText)
            return false;
        std::copy(text.begin(), text.end(), m_held.get() + m_size);
        m_size += text.size();
        return true;
    }

    // What the field held so far: all of it while undecided().
    View held() const noexcept { return View(m_held.get(), m_size); }

    // How an undecided field that ends here is written.
    Ending ending() const noexcept {
        if (kAccepts[m_state])
            return Ending::Bare;
        return m_size == 0 && m_emptyIsNull ? Ending::Null : Ending::Text;
    }

    // Ready for the next field.
    void reset() {
        m_state = m_start;
        m_size = 0;
    }

private:
    // Unit classes: the bytes that the grammar or the two words name, and all others.
    enum : std::uint8_t {
        cOther,
        cZero,
        cDigit,
        cMinus,
        cPlus,
        cDot,
        cLowE,
        cUpE,
        cT,
        cR,
        cU,
        cF,
        cA,
        cL,
        cS,
        kClasses
    };
    enum : std::uint8_t {
        kText, // not a bare value: written as a string
        kStart,
        kMinus,
        kZero,
        kInt,
        kDot,
        kFraction,
        kExp,
        kExpSign,
        kExpDigits,
        kT,
        kTr,
        kTru,
        kTrue,
        kF,
        kFa,
        kFal,
        kFals,
        kFalse,
        kEmptyOnly, // without `numbers`: only the empty field is undecided
        kStates,
    };

    static constexpr std::array<std::uint8_t, 256> makeClasses() {
        std::array<std::uint8_t, 256> classes{};
        classes['0'] = cZero;
        for (int c = '1'; c <= '9'; ++c)
            classes[std::size_t(c)] = cDigit;
        classes['-'] = cMinus;
        classes['+'] = cPlus;
        classes['.'] = cDot;
        classes['e'] = cLowE;
        classes['E'] = cUpE;
        classes['t'] = cT;
        classes['r'] = cR;
        classes['u'] = cU;
        classes['f'] = cF;
        classes['a'] = cA;
        classes['l'] = cL;
        classes['s'] = cS;
        return classes;
    }

    using Row = std::array<std::uint8_t, kClasses>;
    static constexpr Row row(std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> moves) {
        Row r{}; // every other class: text
        for (const auto& [cls, next] : moves)
            r[cls] = next;
        return r;
    }

    static constexpr std::array<Row, kStates> makeNext() {
        std::array<Row, kStates> next{};
        next[kStart] = row({{cMinus, kMinus}, {cZero, kZero}, {cDigit, kInt}, {cT, kT}, {cF, kF}});
        next[kMinus] = row({{cZero, kZero}, {cDigit, kInt}});
        next[kZero] = row({{cDot, kDot}, {cLowE, kExp}, {cUpE, kExp}});
        next[kInt] = row({{cZero, kInt}, {cDigit, kInt}, {cDot, kDot}, {cLowE, kExp}, {cUpE, kExp}});
        next[kDot] = row({{cZero, kFraction}, {cDigit, kFraction}});
        next[kFraction] = row({{cZero, kFraction}, {cDigit, kFraction}, {cLowE, kExp}, {cUpE, kExp}});
        next[kExp] = row({{cPlus, kExpSign}, {cMinus, kExpSign}, {cZero, kExpDigits}, {cDigit, kExpDigits}});
        next[kExpSign] = row({{cZero, kExpDigits}, {cDigit, kExpDigits}});
        next[kExpDigits] = row({{cZero, kExpDigits}, {cDigit, kExpDigits}});
        next[kT] = row({{cR, kTr}});
        next[kTr] = row({{cU, kTru}});
        next[kTru] = row({{cLowE, kTrue}});
        next[kF] = row({{cA, kFa}});
        next[kFa] = row({{cL, kFal}});
        next[kFal] = row({{cS, kFals}});
        next[kFals] = row({{cLowE, kFalse}});
        return next;
    }

    static constexpr std::array<bool, kStates> makeAccepts() {
        std::array<bool, kStates> accepts{};
        for (std::uint8_t s : {kZero, kInt, kFraction, kExpDigits, kTrue, kFalse})
            accepts[s] = true;
        return accepts;
    }

    static std::uint8_t walk(std::uint8_t state, View text) noexcept {
        for (Unit unit : text) {
            state = kNext[state][classOf(unit)];
            if (state == kText)
                break;
        }
        return state;
    }

    // Whether `t`, a whole field of 1 to kShort bytes, is a bare number, found a word at a time
    // rather than byte by byte when it is told by its digits, the unit after them and whether
    // more than one unit is no digit; else Unsure (a sign, an exponent, a word). `padded`: the
    // 16 bytes from t.data() may be read, whatever lies beyond `t`.
    enum class Short : std::uint8_t { Text, Bare, Unsure };
#if defined(__SSE2__)
    static constexpr std::size_t kShort = 16;
#else
    static constexpr std::size_t kShort = 8;
#endif
    TESSALINE_INLINE static Short shortField(std::string_view t, bool padded) noexcept {
        const std::size_t n = t.size();
#if defined(__SSE2__)
        // Bit i: byte i is no digit.
        const auto noDigits = [](__m128i v) {
            const __m128i digits = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                                 _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
            return ~unsigned(_mm_movemask_epi8(digits));
        };
        unsigned others = 0;
        if (padded) {
            others = noDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()))) & ((1U << n) - 1);
        } else if (n > 8) {
            // The first 8 bytes and the last 8, which overlap.
            std::uint64_t low = 0;
            std::uint64_t high = 0;
            std::memcpy(&low, t.data(), 8);
            std::memcpy(&high, t.data() + n - 8, 8);
            const unsigned mask =
                noDigits(_mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
            others = (mask & 0xFF) | (((mask >> 8) & 0xFF) << (n - 8));
        } else {
            others = noDigits(_mm_cvtsi64_si128(static_cast<long long>(firstBytes(t)))) & ((1U << n) - 1);
        }
        constexpr int kBitsPerByte = 1;
#else
        // The top bit of byte i: byte i is no digit. A digit, less '0', is 0 to 9: nothing in its
        // high half, and no carry out of its low half when 6 is added.
        (void)padded;
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        const std::uint64_t x = firstBytes(t) ^ (kOnes * '0');
        const std::uint64_t nonDigit = ((x & (kOnes * 0xF0)) | ((x & (kOnes * 0x0F)) + kOnes * 0x06)) &
                                       (kOnes * 0xF0) & (~std::uint64_t{0} >> (64 - 8 * n));
        const std::uint64_t others =
            (((nonDigit & (kOnes * 0x7F)) + kOnes * 0x70) | nonDigit) & (kOnes * 0x80);
        constexpr int kBitsPerByte = 8;
#endif
        const bool zero = t[0] == '0';
        if (others == 0)
            return !zero || n == 1 ? Short::Bare : Short::Text; // not "00"
        const std::size_t at = std::size_t(std::countr_zero(others)) / kBitsPerByte;
        if (at == 0)
            return Short::Unsure; // a sign or a word
        const char after = t[at];
        if (after == '.' && (others & (others - 1)) == 0) // digits, one dot, digits: not "1.", "01.5"
            return at + 1 < n && (!zero || at == 1) ? Short::Bare : Short::Text;
        if (after == '.' || after == 'e' || after == 'E')
            return zero && at != 1 ? Short::Text : Short::Unsure;
        return Short::Text; // "2014-02-01"
    }

    // The bytes of `t`, 1 to 8 of them, the first lowest, the rest zero, by overlapping loads.
    TESSALINE_INLINE static std::uint64_t firstBytes(std::string_view t) noexcept {
        const std::size_t n = t.size();
        if (n >= 4) {
            std::uint32_t first = 0;
            std::uint32_t last = 0;
            std::memcpy(&first, t.data(), 4);
            std::memcpy(&last, t.data() + n - 4, 4);
            return first | (std::uint64_t(last) << (8 * (n - 4)));
        }
        const auto byte = [&](std::size_t i) {
            return std::uint64_t(static_cast<unsigned char>(t[i])) << (8 * i);
        };
        return byte(0) | byte(n / 2) | byte(n - 1);
    }

    static std::uint8_t classOf(Unit unit) noexcept {
        using U = std::make_unsigned_t<Unit>;
        const U u = static_cast<U>(unit);
        return u < 256 ? kClassOf[u] : std::uint8_t(cOther);
    }

    static constexpr std::array<std::uint8_t, 256> kClassOf = makeClasses();
    // The units that no bare value starts with, told in one load: [numbers], without them all.
    static constexpr std::array<std::array<bool, 256>, 2> kTextAtStart = [] {
        std::array<std::array<bool, 256>, 2> text{};
        for (std::size_t u = 0; u < 256; ++u) {
            text[0][u] = true;
            text[1][u] = makeNext()[kStart][makeClasses()[u]] == kText;
        }
        return text;
    }();
    bool textAtStart(Unit unit) const noexcept {
        using U = std::make_unsigned_t<Unit>;
        const U u = static_cast<U>(unit);
        return u >= 256 || m_textAtStart[u];
    }
    static constexpr std::array<Row, kStates> kNext = makeNext();
    static constexpr std::array<bool, kStates> kAccepts = makeAccepts();

    const std::uint8_t m_start;
    const bool m_emptyIsNull;
    std::uint8_t m_state;
    const bool* const m_textAtStart; // kTextAtStart's row
    std::unique_ptr<Unit[]> m_held = std::make_unique<Unit[]>(kHeldLimit);
    std::size_t m_size = 0;
};

} // namespace tessaline
