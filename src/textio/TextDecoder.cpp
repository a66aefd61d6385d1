// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextDecoder.h"

#include "Windows1252.h"

#include <QtEndian>

#include "BlockScan.h"
#include "Utf8.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace tessaline {
namespace {

// U+FFFD, which replaces malformed input in the UTF-16 output.
constexpr char16_t kReplacement = 0xFFFD;
// The UTF-8 bytes of U+FFFD, written in place of a malformed sequence after a UTF-8 mark.
constexpr char kReplacementUtf8[3] = {'\xEF', '\xBF', '\xBD'};

// Returns false when head is shorter than the mark. For example, a two-byte file FF FE cannot
// match the four-byte UTF-32LE mark.
bool startsWith(QByteArrayView head, std::initializer_list<unsigned char> mark) {
    if (head.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char byte : mark) {
        if (static_cast<unsigned char>(head[i++]) != byte)
            return false;
    }
    return true;
}

// The length of the longest start of `p[0, n)` made of whole well-formed sequences.
std::size_t wellFormedUtf8Prefix(const unsigned char* p, std::size_t n) {
    // Skips runs of ASCII with FindFirst and checks one sequence at each non-ASCII byte, stopping
    // at the first byte of a cut or ill-formed sequence. For example, for "ab" followed by C3 (n =
    // 3), i reaches 2, the sequence has length 0, and 2 is returned.
    const std::string_view text(reinterpret_cast<const char*>(p), n);
    for (std::size_t i = 0;;) {
        i = FindFirst(text, i, NonAscii());
        if (i == n)
            return n;
        const int length = ReadUtf8Sequence(p + i, n - i).length;
        if (length == 0)
            return i;
        i += std::size_t(length);
    }
}

} // namespace

// At most four bytes, and never more than the file holds, are looked at. UTF-32LE is tested before
// UTF-16LE because FF FE 00 00 starts with FF FE, so those four bytes are taken as UTF-32LE.
ByteOrderMark DetectByteOrderMark(QByteArrayView head, qint64 fileSize) {
    head = head.first(std::min<qsizetype>(head.size(), std::min<qint64>(fileSize, 4)));
    if (startsWith(head, {0xFF, 0xFE, 0x00, 0x00}))
        return ByteOrderMark::Utf32LE;
    if (startsWith(head, {0x00, 0x00, 0xFE, 0xFF}))
        return ByteOrderMark::Utf32BE;
    if (startsWith(head, {0xEF, 0xBB, 0xBF}))
        return ByteOrderMark::Utf8;
    if (startsWith(head, {0xFF, 0xFE}))
        return ByteOrderMark::Utf16LE;
    if (startsWith(head, {0xFE, 0xFF}))
        return ByteOrderMark::Utf16BE;
    return ByteOrderMark::None;
}

int ByteOrderMarkLength(ByteOrderMark mark) {
    switch (mark) {
    case ByteOrderMark::None:
        return 0;
    case ByteOrderMark::Utf8:
        return 3;
    case ByteOrderMark::Utf16LE:
    case ByteOrderMark::Utf16BE:
        return 2;
    case ByteOrderMark::Utf32LE:
    case ByteOrderMark::Utf32BE:
        return 4;
    }
    return 0;
}

// UTF-16 and UTF-32 marks both give Utf16, because UTF-32 text is given as UTF-16 code units.
TextEncoding EncodingOfMark(ByteOrderMark mark) {
    switch (mark) {
    case ByteOrderMark::None:
        return TextEncoding::Ansi;
    case ByteOrderMark::Utf8:
        return TextEncoding::Utf8;
    default:
        return TextEncoding::Utf16;
    }
}

DecodingReader::DecodingReader(ByteSource& source, std::size_t bufferSize)
    : DecodingReader(source, UnmarkedText::Bytes, bufferSize) {}

// m_chunk is at least 1, and m_raw is at least 8 bytes and at least one chunk. This lets the four
// bytes of a mark gather even with a buffer size of 1, and lets decodeUtf8 keep a chunk's tail in
// m_raw.
DecodingReader::DecodingReader(ByteSource& source, const UnmarkedReading& unmarked, std::size_t bufferSize)
    : m_source(source), m_chunk(std::max<std::size_t>(bufferSize, 1)),
      m_raw(std::max<std::size_t>(m_chunk, 8)), m_unmarked(unmarked.text) {
    readMark();
    // A mark decides the encoding, whatever was named.
    if (m_mark == ByteOrderMark::None && m_unmarked == UnmarkedText::Utf8OrCodePage &&
        !unmarked.encoding.isEmpty())
        m_named = std::make_unique<NamedDecoder>(unmarked.encoding);
}

// refill is called until four bytes are held or the source ends, so a short file is judged on what
// it has. Setting m_begin past the mark keeps the mark out of the text.
void DecodingReader::readMark() {
    while (m_end < 4 && refill()) {
    }
    const QByteArrayView head(m_raw.data(), qsizetype(m_end));
    m_mark = DetectByteOrderMark(head, head.size());
    m_begin = std::size_t(ByteOrderMarkLength(m_mark));
}

// Moves what is left to the front and reads at most one chunk behind it; false at the end.
bool DecodingReader::refill() {
    // Once the source has returned 0, it is not read again.
    if (m_atEnd)
        return false;
    if (m_begin > 0) {
        std::memmove(m_raw.data(), m_raw.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    // Reads at most one chunk and never past the end of m_raw, after the unread bytes were moved
    // to the front.
    const std::size_t room = std::min(m_chunk, m_raw.size() - m_end);
    const std::size_t n = m_source.read(m_raw.data() + m_end, room);
    m_end += n;
    m_atEnd = n == 0;
    return n > 0;
}

std::size_t DecodingReader::read(char* out, std::size_t capacity) {
    for (;;) {
        // A decoder can give 0 while bytes remain, for example when a character is cut at the end
        // of the buffer. The loop then refills and tries again, and stops with 0 only when the
        // source has ended and nothing is held.
        const std::size_t n = m_named                            ? decodeNamed(out, capacity)
                              : encoding() == TextEncoding::Utf8 ? decodeUtf8(out, capacity)
                                                                 : decodeBytes(out, capacity);
        if (n > 0 || (m_atEnd && m_begin == m_end))
            return n;
        refill();
    }
}

std::size_t DecodingReader::read(char16_t* out, std::size_t capacity) {
    for (;;) {
        // UTF-32 values are converted to UTF-16 units, including surrogate pairs; otherwise the
        // units are read as they stand.
        const bool wide = m_mark == ByteOrderMark::Utf32LE || m_mark == ByteOrderMark::Utf32BE;
        const std::size_t n = wide ? decodeUtf32(out, capacity) : decodeUtf16(out, capacity);
        if (n > 0 || (m_atEnd && m_begin == m_end))
            return n;
        refill();
    }
}

std::size_t DecodingReader::decodeBytes(char* out, std::size_t capacity) {
    // This path is taken only when nothing is held and the caller has room for a whole chunk,
    // because it reads m_chunk bytes straight into out.
    if (m_begin == m_end && !m_atEnd && capacity >= m_chunk) {
        // 8-bit text is its own units: read straight into the caller's buffer.
        const std::size_t n = m_source.read(out, m_chunk);
        m_atEnd = n == 0;
        return n;
    }
    const std::size_t n = std::min(capacity, m_end - m_begin);
    std::memcpy(out, m_raw.data() + m_begin, n);
    m_begin += n;
    return n;
}

std::size_t DecodingReader::decodeUtf8(char* out, std::size_t capacity) {
    if (m_begin == m_end && !m_atEnd && capacity >= m_chunk) {
        // Mostly the text is well-formed: read straight into the caller's buffer and keep what
        // needs decoding, from the first byte that is not part of a whole sequence, for below.
        const std::size_t n = m_source.read(out, m_chunk);
        m_atEnd = n == 0;
        const std::size_t good = wellFormedUtf8Prefix(reinterpret_cast<const unsigned char*>(out), n);
        // m_raw is empty and at least a chunk long, so the tail always fits. For example, if 10
        // bytes are read and the last 2 start a 3-byte character, 8 are returned and 2 are kept
        // for the next chunk to complete.
        std::memcpy(m_raw.data(), out + good, n - good);
        m_begin = 0;
        m_end = n - good;
        // When nothing is well-formed and more input may come, the kept bytes are decoded below in
        // this same call, so that a broken first byte still makes progress.
        if (good > 0 || m_atEnd)
            return good;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(m_raw.data()) + m_begin;
    const auto* const end = reinterpret_cast<const unsigned char*>(m_raw.data()) + m_end;
    char* o = out;
    char* const oEnd = out + capacity;
    // At least 4 units of room are needed, which covers the longest output of one step: a 4-byte
    // sequence, the 3 bytes of U+FFFD, or a code-page character's UTF-8.
    while (p < end && oEnd - o >= 4) {
        if (*p < 0x80) {
            // The ASCII run is limited to both the input left and the room in out.
            const std::size_t room = std::min<std::size_t>(std::size_t(end - p), std::size_t(oEnd - o));
            const std::size_t n =
                FindFirst(std::string_view(reinterpret_cast<const char*>(p), room), 0, NonAscii());
            std::memcpy(o, p, n);
            o += n;
            p += n;
            continue;
        }
        const Utf8Sequence sequence = ReadUtf8Sequence(p, std::size_t(end - p));
        if (sequence.length > 0) {
            std::memcpy(o, p, std::size_t(sequence.length));
            o += sequence.length;
            p += sequence.length;
            continue;
        }
        // At the end of input, a cut sequence is not waited for and falls through to replacement
        // or the code page.
        if (sequence.cut && !m_atEnd)
            break; // the rest of this character comes with the next chunk
        if (m_mark == ByteOrderMark::None) {
            // Without a mark the byte is a code-page character. The bytes after it in a broken
            // sequence are continuation bytes, which start no sequence, so they follow one by one.
            o += EncodeUtf8(Windows1252ToUnicode(*p), o);
            ++p;
            continue;
        }
        std::memcpy(o, kReplacementUtf8, 3);
        o += 3;
        // The `fitting` bytes of the broken sequence are skipped, and one U+FFFD stands for them.
        p += sequence.fitting;
    }
    // Unused bytes, such as a cut character, stay from m_begin on, and refill moves them to the
    // front.
    m_begin = std::size_t(reinterpret_cast<const char*>(p) - m_raw.data());
    return std::size_t(o - out);
}

std::size_t DecodingReader::decodeNamed(char* out, std::size_t capacity) {
    const char* in = m_raw.data() + m_begin;
    std::size_t size = m_end - m_begin;
    // The decoder advances in and shrinks size. m_begin is rebuilt from what is left, and m_atEnd
    // tells it whether more input can come.
    const std::size_t n = m_named->decode(in, size, m_atEnd, out, capacity);
    m_begin = m_end - size;
    return n;
}

std::size_t DecodingReader::decodeUtf16(char16_t* out, std::size_t capacity) {
    const bool big = m_mark == ByteOrderMark::Utf16BE;
    // Only whole byte pairs are taken. For example, with 5 bytes held and room for 10 units, 2
    // units are given and the odd byte waits for more input.
    const std::size_t units = std::min(capacity, (m_end - m_begin) / 2);
    const char* p = m_raw.data() + m_begin;
    for (std::size_t i = 0; i < units; ++i, p += 2)
        out[i] = big ? qFromBigEndian<char16_t>(p) : qFromLittleEndian<char16_t>(p);
    m_begin += units * 2;
    // The lone byte becomes U+FFFD only at the end of input and only when no other unit was given
    // in this call.
    if (units == 0 && m_atEnd && m_end - m_begin == 1 && capacity > 0) {
        // Half a code unit at the end.
        m_begin = m_end;
        out[0] = kReplacement;
        return 1;
    }
    return units;
}

std::size_t DecodingReader::decodeUtf32(char16_t* out, std::size_t capacity) {
    const bool big = m_mark == ByteOrderMark::Utf32BE;
    std::size_t n = 0;
    // Two units of room are required per value, so a surrogate pair is never split between calls.
    // For example, 0x1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 = 0x3D gives D83D, and 0xF600 &
    // 0x3FF = 0x200 gives DE00.
    while (m_end - m_begin >= 4 && capacity - n >= 2) {
        const char* p = m_raw.data() + m_begin;
        const char32_t value = big ? qFromBigEndian<char32_t>(p) : qFromLittleEndian<char32_t>(p);
        m_begin += 4;
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            out[n++] = kReplacement;
        } else if (value >= 0x10000) {
            out[n++] = char16_t(0xD800 + ((value - 0x10000) >> 10));
            out[n++] = char16_t(0xDC00 + ((value - 0x10000) & 0x3FF));
        } else {
            out[n++] = char16_t(value);
        }
    }
    // Trailing bytes that cannot form a value become a single U+FFFD, given in a call of its own
    // after all whole values.
    if (n == 0 && m_atEnd && m_end > m_begin && m_end - m_begin < 4 && capacity > 0) {
        // One to three bytes of a value at the end.
        m_begin = m_end;
        out[n++] = kReplacement;
    }
    return n;
}

} // namespace tessaline
