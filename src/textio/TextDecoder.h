// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NamedEncoding.h"
#include "RawFile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <memory>
#include <vector>

namespace tessaline {

// How the text of an input was decoded, and so how its output is encoded.
enum class TextEncoding {
    Ansi,  // no mark: 8-bit code page (Windows1252.h), one byte per character
    Utf8,  // UTF-8 mark
    Utf16, // UTF-16 or UTF-32 mark: held and written as UTF-16 code units
};

// The encodings that a mark at the start of a file names.
enum class ByteOrderMark { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// How a text without a mark is read.
enum class UnmarkedText {
    Bytes,          // the 8-bit code page: the bytes themselves, as Ansi units
    Utf8OrCodePage, // UTF-8 where well-formed, every other byte as its code-page character;
                    // given as UTF-8 units, so both kinds of old file come out as the text they hold
};

// How a text without a mark is read: as `text` says, or with UnmarkedText::Utf8OrCodePage and an
// `encoding` (NamedEncoding.h), from that encoding into UTF-8 units.
struct UnmarkedReading {
    UnmarkedText text = UnmarkedText::Bytes;
    QByteArray encoding;

    UnmarkedReading(UnmarkedText unmarked, QByteArray named = {})
        : text(unmarked), encoding(std::move(named)) {}
};

// Looks at the first bytes (`head`, at most four) of a file of `fileSize` bytes.
ByteOrderMark DetectByteOrderMark(QByteArrayView head, qint64 fileSize);
int ByteOrderMarkLength(ByteOrderMark mark);
TextEncoding EncodingOfMark(ByteOrderMark mark);

// Reads and decodes one input a buffer at a time, so that memory does not grow with the input.
//
// The constructor reads the first bytes for the mark, which decides the encoding of the units
// that read() gives: the bytes themselves without a mark (the 8-bit code page), well-formed UTF-8
// bytes after a UTF-8 mark, native UTF-16 code units after a UTF-16 or UTF-32 mark. The mark is
// not part of the text; a second mark after it is. A character or a pair of code units cut by a
// buffer boundary is decoded whole. Malformed input is replaced, never refused: each maximal
// part of an ill-formed UTF-8 sequence, an odd byte at the end of UTF-16, and a UTF-32 value
// above 10FFFF, a surrogate value or 1 to 3 bytes at the end become one U+FFFD. Lone UTF-16
// surrogates pass through as they are. Read with UnmarkedText::Utf8OrCodePage, a text without a
// mark is Utf8 text instead: a byte that is not part of a well-formed sequence becomes the UTF-8
// of its Windows-1252 character (Windows1252.h), and nothing is replaced; with an encoding named,
// it is decoded from that encoding into UTF-8 (NamedDecoder), through the same fixed buffer.
//
// Failures of the source (Failure) pass to the caller.
class DecodingReader {
public:
    static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

    explicit DecodingReader(ByteSource& source, std::size_t bufferSize = kDefaultBufferSize);
    // Throws Failure when `unmarked` names an encoding that iconv does not know.
    DecodingReader(ByteSource& source, const UnmarkedReading& unmarked,
                   std::size_t bufferSize = kDefaultBufferSize);

    ByteOrderMark mark() const noexcept { return m_mark; }
    TextEncoding encoding() const noexcept {
        return m_mark == ByteOrderMark::None && m_unmarked == UnmarkedText::Utf8OrCodePage
                   ? TextEncoding::Utf8
                   : EncodingOfMark(m_mark);
    }

    // Decodes into `out`, which has room for `capacity` units (at least 4); returns how many were
    // written, 0 only at the end of the text. Use the char form for Ansi and Utf8 text and the
    // char16_t form for Utf16 text.
    std::size_t read(char* out, std::size_t capacity);
    std::size_t read(char16_t* out, std::size_t capacity);

private:
    void readMark();
    bool refill();
    std::size_t decodeBytes(char* out, std::size_t capacity);
    std::size_t decodeUtf8(char* out, std::size_t capacity);
    std::size_t decodeNamed(char* out, std::size_t capacity);
    std::size_t decodeUtf16(char16_t* out, std::size_t capacity);
    std::size_t decodeUtf32(char16_t* out, std::size_t capacity);

    ByteSource& m_source;
    std::size_t m_chunk;
    std::vector<char> m_raw;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_atEnd = false;
    ByteOrderMark m_mark = ByteOrderMark::None;
    UnmarkedText m_unmarked = UnmarkedText::Bytes;
    std::unique_ptr<NamedDecoder> m_named; // a text without a mark in a named encoding
};

} // namespace tessaline
