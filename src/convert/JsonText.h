// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlockScan.h"
#include "Utf8.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tessaline {

// The content of JSON strings (RFC 8259), always UTF-8. Escaped are `"`, `\`, and the characters
// below 20 hex: \b \f \n \r \t by name, the others as \u00xx in lower-case hex. Nothing else is
// escaped: not "/", not DEL, not non-ASCII. The sinks take write(const char*, std::size_t).

inline bool NeedsJsonEscape(unsigned char byte) noexcept {
    return JsonEscapes<>::test(char(byte));
}

// The position of the first byte of `text` at or after `from` that needs an escape, or
// text.size().
inline std::size_t FindJsonEscape(std::string_view text, std::size_t from) noexcept {
    return FindFirst(text, from, JsonEscapes());
}

// True when no byte of `text` but CR and LF needs an escape: then every stretch of a field in it
// (which never holds a line end) is written as it is. Tested once per buffer.
inline bool OnlyLineEndsNeedEscapes(std::string_view text) noexcept {
    return FindFirst(text, 0, JsonEscapes<false>()) == text.size();
}

// Writes the escape of `unit`, a character that needs one or any UTF-16 code unit (a lone
// surrogate) as \uxxxx.
template <typename Sink> void WriteJsonEscape(Sink& out, char16_t unit) {
    char escape[6] = {'\\', 'u', '0', '0', '0', '0'};
    char named = 0;
    switch (unit) {
    case u'"':
    case u'\\':
        named = char(unit);
        break;
    case u'\b':
        named = 'b';
        break;
    case u'\f':
        named = 'f';
        break;
    case u'\n':
        named = 'n';
        break;
    case u'\r':
        named = 'r';
        break;
    case u'\t':
        named = 't';
        break;
    default:
        break;
    }
    if (named != 0) {
        escape[1] = named;
        out.write(escape, 2);
        return;
    }
    constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i)
        escape[5 - i] = kHex[(unit >> (4 * i)) & 0xF];
    out.write(escape, 6);
}

// Writes well-formed UTF-8 (or a stretch of it cut anywhere) as JSON string content.
template <typename Sink> void WriteJsonString(Sink& out, std::string_view utf8) {
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = FindJsonEscape(utf8, pos);
        out.write(utf8.data() + pos, hit - pos);
        if (hit == utf8.size())
            return;
        WriteJsonEscape(out, char16_t(static_cast<unsigned char>(utf8[hit])));
        pos = hit + 1;
    }
}

// Writes UTF-16 code units as the UTF-8 of JSON string content; a lone surrogate becomes its
// \u escape, so nothing is lost. A high surrogate at the end of `text` may be the first half of
// a pair that the next stretch completes: it is kept in `pending` (0 when none) for the next call
// or for FinishJsonString().
template <typename Sink> void WriteJsonString(Sink& out, std::u16string_view text, char16_t& pending) {
    char buffer[256];
    std::size_t used = 0;
    const auto flush = [&] {
        out.write(buffer, used);
        used = 0;
    };
    const auto isHigh = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    const auto putPair = [&](char16_t high, char16_t low) {
        used += std::size_t(EncodeUtf8(0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00),
                                       buffer + used));
    };
    std::size_t i = 0;
    if (pending != 0) {
        if (!text.empty() && isLow(text[0])) {
            putPair(pending, text[0]);
            i = 1;
            pending = 0;
        } else if (!text.empty()) {
            WriteJsonEscape(out, std::exchange(pending, char16_t(0)));
        }
    }
    for (; i < text.size(); ++i) {
        if (sizeof buffer - used < 6)
            flush();
        const char16_t u = text[i];
        if (u < 0x80) {
            if (NeedsJsonEscape(static_cast<unsigned char>(u))) {
                flush();
                WriteJsonEscape(out, u);
            } else {
                buffer[used++] = char(u);
            }
        } else if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            putPair(u, text[i + 1]);
            ++i;
        } else if (isHigh(u) && i + 1 == text.size()) {
            pending = u;
        } else if (isHigh(u) || isLow(u)) {
            flush();
            WriteJsonEscape(out, u);
        } else {
            used += std::size_t(EncodeUtf8(u, buffer + used));
        }
    }
    flush();
}

// Ends a string written in stretches: a high surrogate still pending was a lone one.
template <typename Sink> void FinishJsonString(Sink& out, char16_t& pending) {
    if (pending != 0)
        WriteJsonEscape(out, std::exchange(pending, char16_t(0)));
}

} // namespace tessaline
