#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaline {

// The content of JSON strings (RFC 8259), always UTF-8. Escaped are `"`, `\`, and the characters
// below 20 hex: \b \f \n \r \t by name, the others as \u00xx in lower-case hex. Nothing else is
// escaped: not "/", not DEL, not non-ASCII. The sinks take write(const char*, std::size_t).

inline bool NeedsJsonEscape(unsigned char byte) noexcept {
    return byte < 0x20 || byte == '"' || byte == '\\';
}

// The position of the first byte of `text` at or after `from` that needs an escape, or
// text.size(). Values are mostly short and clean, so a machine word of bytes is tested per step.
inline std::size_t FindJsonEscape(std::string_view text, std::size_t from) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kLow = kOnes * 0x7F;
    // The top bit of each byte is set exactly where `word` holds a zero byte.
    const auto zeroBytes = [](std::uint64_t word) { return ~(((word & kLow) + kLow) | word | kLow); };
    std::size_t i = from;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        const std::uint64_t hits = zeroBytes(word & (kOnes * 0xE0)) | zeroBytes(word ^ (kOnes * '"')) |
                                   zeroBytes(word ^ (kOnes * '\\'));
        if (hits != 0) {
            const int bit =
                std::endian::native == std::endian::little ? std::countr_zero(hits) : std::countl_zero(hits);
            return i + std::size_t(bit) / 8;
        }
    }
    for (; i < text.size(); ++i) {
        if (NeedsJsonEscape(static_cast<unsigned char>(text[i])))
            return i;
    }
    return text.size();
}

// True when no byte of `text` but CR and LF needs an escape: then every stretch of a field in it
// (which never holds a line end) is written as it is. Tested once per buffer, 64 bytes a step.
inline bool OnlyLineEndsNeedEscapes(std::string_view text) noexcept {
    std::size_t i = 0;
#if defined(__SSE2__)
    const auto escapes = [&](std::size_t at) {
        const __m128i limit = _mm_set1_epi8(0x1F);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i lineEnd =
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
        const __m128i control = _mm_andnot_si128(lineEnd, _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v));
        const __m128i special =
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
        return _mm_or_si128(control, special);
    };
    for (; i + 64 <= text.size(); i += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(escapes(i), escapes(i + 16)),
                                         _mm_or_si128(escapes(i + 32), escapes(i + 48)));
        if (_mm_movemask_epi8(any) != 0)
            return false;
    }
    for (; i + 16 <= text.size(); i += 16) {
        if (_mm_movemask_epi8(escapes(i)) != 0)
            return false;
    }
#endif
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte != '\r' && byte != '\n' && NeedsJsonEscape(byte))
            return false;
    }
    return true;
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
        const char32_t c = 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
        buffer[used++] = char(0xF0 | (c >> 18));
        buffer[used++] = char(0x80 | ((c >> 12) & 0x3F));
        buffer[used++] = char(0x80 | ((c >> 6) & 0x3F));
        buffer[used++] = char(0x80 | (c & 0x3F));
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
        } else if (u < 0x800) {
            buffer[used++] = char(0xC0 | (u >> 6));
            buffer[used++] = char(0x80 | (u & 0x3F));
        } else if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            putPair(u, text[i + 1]);
            ++i;
        } else if (isHigh(u) && i + 1 == text.size()) {
            pending = u;
        } else if (isHigh(u) || isLow(u)) {
            flush();
            WriteJsonEscape(out, u);
        } else {
            buffer[used++] = char(0xE0 | (u >> 12));
            buffer[used++] = char(0x80 | ((u >> 6) & 0x3F));
            buffer[used++] = char(0x80 | (u & 0x3F));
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
