// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlockScan.h"
#include "FieldEvents.h"
#include "NamedEncoding.h"
#include "TextDecoder.h"

#include <QByteArray>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tessaline {

// The delimiter in the units of the input; `matches` is false when it can never match.
template <typename Unit> struct Delimiter {
    std::basic_string<Unit> units;
    bool matches = false;
};

template <typename Unit> bool holdsLineEnd(const std::basic_string<Unit>& units) {
    return units.find(Unit('\r')) != units.npos || units.find(Unit('\n')) != units.npos;
}

// `named`: the encoding of a text without a mark, if one was named.
inline Delimiter<char> delimiterFor(QStringView delimiter, TextEncoding encoding,
                                    const QByteArray& named = {}) {
    Delimiter<char> d;
    if (encoding == TextEncoding::Utf8) {
        // Decoded UTF-8 never holds a lone surrogate.
        d.matches = delimiter.isValidUtf16();
        const QByteArray utf8 = delimiter.toUtf8();
        d.units.assign(utf8.constData(), std::size_t(utf8.size()));
    } else {
        QByteArray bytes;
        d.matches = EncodeUnmarked(delimiter, named, bytes);
        d.units.assign(bytes.constData(), std::size_t(bytes.size()));
    }
    // Lines never hold a line end, so such a delimiter cannot match inside one.
    d.matches = d.matches && !d.units.empty() && !holdsLineEnd(d.units);
    return d;
}

inline Delimiter<char16_t> delimiterFor16(QStringView delimiter) {
    Delimiter<char16_t> d;
    d.units.assign(reinterpret_cast<const char16_t*>(delimiter.utf16()), std::size_t(delimiter.size()));
    d.matches = !d.units.empty() && !holdsLineEnd(d.units);
    return d;
}

// The position of the next occurrence of the delimiter in `text` at or after `from`, or
// text.size().
template <typename Unit>
std::size_t findDelimiter(std::basic_string_view<Unit> text, std::size_t from, const Delimiter<Unit>& d) {
    if (d.units.size() == 1)
        return FindUnit(text, from, d.units[0]);
    const std::size_t hit = text.find(std::basic_string_view<Unit>(d.units), from);
    return hit == text.npos ? text.size() : hit;
}

// Cuts lines into fields as their units arrive, in chunks cut anywhere, and tells the
// writer: beginRow(), piece() for each stretch of a field, nextField() at each delimiter,
// endRow(); emptyRow() for an empty line; and a field that comes whole as FieldEvents.h says.
template <typename Unit, typename Writer> class Splitter {
public:
    using View = std::basic_string_view<Unit>;

    Splitter(const Delimiter<Unit>& delimiter, Writer& writer, bool pendingCr)
        : m_delimiter(delimiter), m_writer(writer), m_pendingCr(pendingCr),
          m_single(!delimiter.matches || delimiter.units.size() == 1),
          m_delimiterUnit(delimiter.matches ? delimiter.units[0] : Unit('\n')),
          m_scanner(UnitsOf<Unit>(Unit('\n'), Unit('\r'), m_delimiterUnit)) {}

    // Takes what it can of `data`; returns how many units it took. Units it leaves may begin a
    // delimiter that the next chunk completes; `atEnd` says that no chunk follows.
    std::size_t feed(View data, bool atEnd) {
        const std::size_t size = data.size();
        std::size_t pos = 0;
        bool fieldBegins = false; // the field at pos begins there
        m_scanner.reset();
        if (m_pendingCr && size > 0) {
            m_pendingCr = false;
            if (data[0] == Unit('\n'))
                pos = 1;
        }
        while (pos < size) {
            if (!m_inLine) {
                if (data[pos] == Unit('\n') || data[pos] == Unit('\r')) {
                    m_writer.emptyRow();
                    pos = afterTerminator(data, pos, atEnd);
                    continue;
                }
                m_writer.beginRow();
                m_inLine = true;
                fieldBegins = true;
            }
            if (m_single) {
                // One search for the delimiter and the line ends together.
                const std::size_t hit = m_scanner.next(data, pos);
                const View field(data.data() + pos, hit - pos); // within data: no check
                if constexpr (kTakesWholeFields<Writer, View>) {
                    if (fieldBegins && (hit < size || atEnd)) {
                        if (delimiterAt(data, hit)) {
                            m_writer.fieldThenNext(field);
                            pos = hit + 1;
                            continue;
                        }
                        m_writer.fieldThenEndRow(field);
                        m_inLine = false;
                        pos = hit < size ? afterTerminator(data, hit, atEnd) : size;
                        continue;
                    }
                }
                // One call of piece() for the rest: the writer's code is inlined once.
                m_writer.piece(field);
                if (delimiterAt(data, hit)) {
                    m_writer.nextField();
                    fieldBegins = true;
                    pos = hit + 1;
                    continue;
                }
                if (hit == size && !atEnd)
                    return size;
                m_writer.endRow();
                m_inLine = false;
                pos = hit < size ? afterTerminator(data, hit, atEnd) : size;
                continue;
            }
            const std::size_t lineEnd = FindUnit(data, pos, Unit('\n'), Unit('\r'));
            const bool lineGoesOn = lineEnd == size && !atEnd;
            pos = splitFields(data.substr(0, lineEnd), pos, lineGoesOn);
            if (lineGoesOn)
                return pos;
            m_writer.endRow();
            m_inLine = false;
            if (lineEnd < size)
                pos = afterTerminator(data, lineEnd, atEnd);
        }
        if (atEnd && m_inLine) {
            m_writer.endRow();
            m_inLine = false;
        }
        return pos;
    }

private:
    // Whether the single-unit delimiter stands at `hit`, where the scan for it and the line ends
    // stopped (data.size() when it found neither).
    bool delimiterAt(View data, std::size_t hit) const noexcept {
        return hit < data.size() && data[hit] == m_delimiterUnit && m_delimiter.matches;
    }

    std::size_t afterTerminator(View data, std::size_t at, bool atEnd) {
        if (data[at] == Unit('\r')) {
            if (at + 1 < data.size())
                return at + (data[at + 1] == Unit('\n') ? 2 : 1);
            m_pendingCr = !atEnd;
        }
        return at + 1;
    }

    // Writes the fields of `line` from `pos`; returns where it stopped. When the line goes on
    // in the next chunk, the last units that may begin a delimiter are left for it.
    std::size_t splitFields(View line, std::size_t pos, bool lineGoesOn) {
        if (m_delimiter.matches) {
            const std::size_t length = m_delimiter.units.size();
            for (std::size_t hit; (hit = findDelimiter(line, pos, m_delimiter)) < line.size();
                 pos = hit + length) {
                m_writer.piece(line.substr(pos, hit - pos));
                m_writer.nextField();
            }
            if (lineGoesOn && length > 1) {
                const std::size_t keep = std::min(length - 1, line.size() - pos);
                m_writer.piece(line.substr(pos, line.size() - pos - keep));
                return line.size() - keep;
            }
        }
        m_writer.piece(line.substr(pos));
        return line.size();
    }

    const Delimiter<Unit>& m_delimiter;
    Writer& m_writer;
    bool m_pendingCr = false;
    bool m_inLine = false;
    bool m_single;
    Unit m_delimiterUnit;
    BlockCursor<Unit, UnitsOf<Unit>> m_scanner;
};

} // namespace tessaline
