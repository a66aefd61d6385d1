// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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
// The units of a field that may still be such a value are held (at most kHeldLimit, beyond
// which the field is text), so memory does not grow with the field. Without `numbers`, nothing
// is bare but the null that `emptyIsNull` makes of an empty field.
template <typename Unit> class BareValue {
public:
    using View = std::basic_string_view<Unit>;
    static constexpr std::size_t kHeldLimit = std::size_t{64} << 10;

    explicit BareValue(BareValues values)
        : m_start(values.numbers ? kStart : kEmptyOnly), m_emptyIsNull(values.emptyIsNull), m_state(m_start) {
    }

    // Whether the field may still be bare; false once a unit broke the grammar.
    bool undecided() const noexcept { return m_state != kText; }

    // Takes `text`, the next piece of an undecided field: true when it is held, false when the
    // field is text (then neither `text` nor any later piece is held).
    bool take(View text) {
        std::uint8_t state = m_state;
        for (Unit unit : text) {
            state = kNext[state][classOf(unit)];
            if (state == kText)
                break;
        }
        m_state = state;
        if (state == kText || m_held.size() + text.size() > kHeldLimit) {
            m_state = kText;
            return false;
        }
        m_held.append(text);
        return true;
    }

    // What the field held so far: all of it while undecided().
    View held() const noexcept { return m_held; }

    enum class Ending {
        Text, // a string after all (such as `1e` or `tru`): held() is its text
        Held, // held() written bare
        Null, // an empty field written as null
    };
    // How an undecided field that ends here is written.
    Ending ending() const noexcept {
        if (kAccepts[m_state])
            return Ending::Held;
        return m_held.empty() && m_emptyIsNull ? Ending::Null : Ending::Text;
    }

    // Ready for the next field.
    void reset() {
        m_state = m_start;
        m_held.clear();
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
        kStates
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

    static std::uint8_t classOf(Unit unit) noexcept {
        using U = std::make_unsigned_t<Unit>;
        const U u = static_cast<U>(unit);
        return u < 256 ? kClassOf[u] : std::uint8_t(cOther);
    }

    static constexpr std::array<std::uint8_t, 256> kClassOf = makeClasses();
    static constexpr std::array<Row, kStates> kNext = makeNext();
    static constexpr std::array<bool, kStates> kAccepts = makeAccepts();

    const std::uint8_t m_start;
    const bool m_emptyIsNull;
    std::uint8_t m_state;
    std::basic_string<Unit> m_held;
};

} // namespace tessaline
