// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlockScan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string_view>

namespace tessaline {

// How the text of an input was decoded, and so how its output is encoded.
enum class TextEncoding {
    Ansi,  // no mark: 8-bit code page (Windows1252.h), one byte per character
    Utf8,  // UTF-8 mark
    Utf16, // UTF-16 or UTF-32 mark: held and written as UTF-16 code units
};

// A line terminator is CR LF, a lone LF or a lone CR; a terminator at the very end of the text
// adds no empty line, and an empty text is one empty line.
template <typename Unit> class LineCursor {
public:
    using View = std::basic_string_view<Unit>;

    explicit LineCursor(View text) : m_text(text) {}

    // The next line without its terminator; false once every line has been given.
    bool next(View& line) {
        if (m_done)
            return false;
        const std::size_t size = m_text.size();
        std::size_t end = FindUnit(m_text, m_pos, Unit('\n'), Unit('\r'));
        line = m_text.substr(m_pos, end - m_pos);
        if (end < size)
            end += (m_text[end] == Unit('\r') && end + 1 < size && m_text[end + 1] == Unit('\n')) ? 2 : 1;
        m_pos = end;
        m_done = m_pos >= size;
        return true;
    }

private:
    View m_text;
    std::size_t m_pos = 0;
    bool m_done = false;
};

// The lines of one input, held compactly: the decoded text in one buffer, cut into lines as they
// are walked. Ansi and Utf8 text is held as bytes (Utf8 text is always valid UTF-8); Utf16 text
// as native-endian UTF-16 code units.
class TextLines {
public:
    TextLines() = default;
    TextLines(TextEncoding encoding, QByteArray units) : m_encoding(encoding), m_units(std::move(units)) {}

    TextEncoding encoding() const noexcept { return m_encoding; }

    std::string_view bytes() const noexcept { return {m_units.constData(), std::size_t(m_units.size())}; }
    std::u16string_view utf16() const noexcept {
        return {reinterpret_cast<const char16_t*>(m_units.constData()), std::size_t(m_units.size()) / 2};
    }

    // Walks the lines with `f(view)`; the view type is std::string_view or std::u16string_view.
    template <typename F> void forEachLine(F&& f) const {
        if (m_encoding == TextEncoding::Utf16)
            walk(LineCursor<char16_t>(utf16()), f);
        else
            walk(LineCursor<char>(bytes()), f);
    }

    // The lines as texts; for tests and small callers, not for the conversion itself.
    QStringList toStringList() const;
    qsizetype count() const;

private:
    template <typename Cursor, typename F> static void walk(Cursor cursor, F& f) {
        typename Cursor::View line;
        while (cursor.next(line))
            f(line);
    }

    TextEncoding m_encoding = TextEncoding::Ansi;
    QByteArray m_units;
};

// Decodes one line of `encoding` to a text.
QString DecodeLine(TextEncoding encoding, std::string_view line);
QString DecodeLine(TextEncoding encoding, std::u16string_view line);

} // namespace tessaline
