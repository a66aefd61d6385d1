// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringView>

#include <cstddef>

namespace tessaline {

// Encodings of texts without a mark, named as the C library's iconv(3) knows them:
// "windows-1251", "koi8-r", "shift_jis", "gb18030" and so on, in any letter case.

// True when iconv converts between `name` and UTF-8 both ways. A name holding "/" (iconv's
// suffixes) is not taken: replacing what is invalid is this program's own rule.
bool IsKnownEncoding(const QByteArray& name);

// True when `name` encodes the ASCII characters of a line's structure (line ends, the layout's
// punctuation, digits, "?") as the same single bytes, so that a text in it may be cut into lines
// and written around as bytes.
bool KeepsAscii(const QByteArray& name);

// Encodes `text` into `name` (a known encoding); a character that it lacks becomes "?". Returns
// false when there was such a character.
bool EncodeNamed(QStringView text, const QByteArray& name, QByteArray& out);

// The bytes of `text` in a text without a mark: in `name` when one is given, else in the 8-bit code
// page (Windows1252.h); "?" for a character that the encoding lacks. Returns false when there
// was such a character.
bool EncodeUnmarked(QStringView text, const QByteArray& name, QByteArray& out);

// One conversion of iconv(3), from `from` to UTF-8, kept open for a whole text.
class NamedDecoder {
public:
    // Throws Failure when iconv does not know `from`.
    explicit NamedDecoder(const QByteArray& from);
    ~NamedDecoder();
    NamedDecoder(const NamedDecoder&) = delete;
    NamedDecoder& operator=(const NamedDecoder&) = delete;

    // Decodes the bytes of `in` into `out` (room for `capacity` bytes, at least 4), advancing
    // `in` past what it took. A byte that `from` does not allow, and a character cut short at
    // the end of the text (`atEnd`), become U+FFFD; a character cut short before the end is left
    // in `in` for the next call with more bytes. Returns the bytes written; well-formed UTF-8.
    std::size_t decode(const char*& in, std::size_t& inSize, bool atEnd, char* out, std::size_t capacity);

private:
    void* m_cd;
};

} // namespace tessaline
