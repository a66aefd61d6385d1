// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>

namespace tessaline {

// UTF-8, the one place that knows it: which bytes may start a sequence and what may follow them,
// whether bytes form a well-formed sequence, and the bytes of a code point.
//
// Well-formed is the table of Unicode's chapter 3 (D92): no overlong forms, no surrogates, nothing
// past U+10FFFF. Where bytes are not well-formed, the maximal subpart of a sequence (the bytes
// that fit the table before it breaks, at least one) is what a decoder replaces as one character.

// How many continuation bytes follow a lead byte, and the range of the first of them; `follow`
// is 0 for ASCII and for a byte that cannot start a sequence.
struct Utf8Lead {
    int follow = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

inline constexpr std::array<Utf8Lead, 256> kUtf8Leads = [] {
    std::array<Utf8Lead, 256> leads{};
    for (int b = 0xC2; b <= 0xDF; ++b)
        leads[std::size_t(b)] = {1};
    for (int b = 0xE0; b <= 0xEF; ++b)
        leads[std::size_t(b)] = {2};
    for (int b = 0xF0; b <= 0xF4; ++b)
        leads[std::size_t(b)] = {3};
    leads[0xE0].low = 0xA0;  // no overlong three-byte forms
    leads[0xED].high = 0x9F; // no surrogates
    leads[0xF0].low = 0x90;  // no overlong four-byte forms
    leads[0xF4].high = 0x8F; // nothing past U+10FFFF
    return leads;
}();

// How the bytes `p[0, n)`, n >= 1, begin.
struct Utf8Sequence {
    int length = 0;   // of the well-formed sequence there (1 for ASCII), 0 when there is none
    int fitting = 1;  // else: the bytes that fit the table, the maximal subpart
    bool cut = false; // else: whether the bytes ran out before the sequence could end
};

constexpr Utf8Sequence ReadUtf8Sequence(const unsigned char* p, std::size_t n) noexcept {
    if (p[0] < 0x80)
        return {1};
    const Utf8Lead lead = kUtf8Leads[p[0]];
    if (lead.follow == 0)
        return {};
    Utf8Sequence sequence;
    for (int k = 1; k <= lead.follow; ++k, ++sequence.fitting) {
        if (std::size_t(k) >= n) {
            sequence.cut = true;
            return sequence;
        }
        if (p[k] < (k == 1 ? lead.low : 0x80) || p[k] > (k == 1 ? lead.high : 0xBF))
            return sequence;
    }
    return {lead.follow + 1, lead.follow + 1};
}

// Writes the UTF-8 of `code` (not a surrogate, at most U+10FFFF) to `out`; returns its length.
constexpr int EncodeUtf8(char32_t code, char* out) noexcept {
    if (code < 0x80) {
        out[0] = char(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = char(0xC0 | (code >> 6));
        out[1] = char(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = char(0xE0 | (code >> 12));
        out[1] = char(0x80 | ((code >> 6) & 0x3F));
        out[2] = char(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (code >> 18));
    out[1] = char(0x80 | ((code >> 12) & 0x3F));
    out[2] = char(0x80 | ((code >> 6) & 0x3F));
    out[3] = char(0x80 | (code & 0x3F));
    return 4;
}

} // namespace tessaline
