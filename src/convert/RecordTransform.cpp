// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordTransform.h"

#include "GivenKeys.h"
#include "HeaderRecord.h"
#include "JsonWriter.h"
#include "NamedEncoding.h"
#include "QuotedSplitter.h"
#include "ResultFile.h"
#include "TextWriter.h"
#include "UnitBuffer.h"
#include "Windows1252.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaline {
namespace {

// Step numbers that a failure reports.
enum Step : int {
    kRead = 170,
    kOpenBrace = 174,
    kSplitHeader = 176,
    kHeaderOnly = 178,
    kNextLine = 180,
    kObjectOpen = 182,
    kMember = 196,
    kObjectClose = 200,
    kCloseBrace = 208,
};

// The delimiter in the units of the input; `matches` is false when it can never match.
template <typename Unit> struct Delimiter {
    std::basic_string<Unit> units;
    bool matches = false;
};

template <typename Unit> bool holdsLineEnd(const std::basic_string<Unit>& units) {
    return units.find(Unit('\r')) != units.npos || units.find(Unit('\n')) != units.npos;
}

// `named`: the encoding of a text without a mark, if one was named.
Delimiter<char> delimiterFor(QStringView delimiter, TextEncoding encoding, const QByteArray& named = {}) {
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

Delimiter<char16_t> delimiterFor16(QStringView delimiter) {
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

// Writes units as the output's bytes: 8-bit and UTF-8 units as they are, UTF-16 little-endian.
template <typename Unit>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void
put(BufferedWriter& out, std::basic_string_view<Unit> text) {
    if constexpr (sizeof(Unit) == 1) {
        out.write(text.data(), text.size());
    } else if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        out.write(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    } else {
        for (char16_t unit : text) {
            char le[2];
            qToLittleEndian<char16_t>(unit, le);
            out.write(le, 2);
        }
    }
}

// The fixed pieces of the layout in the units of the input.
template <typename Unit> struct Pieces {
    using Text = std::basic_string<Unit>;
    static Text widen(std::string_view ascii) { return Text(ascii.begin(), ascii.end()); }

    Text openBrace = widen("{\r\n");
    Text closeBrace = widen("}");
    Text openObject = widen("\t{\r\n");
    Text emptyObject = widen("\t{\r\n\t}\r\n");
    Text closeObject = widen("\"\r\n\t}\r\n");
    Text joint = widen("\", \r\n");
    Text keyStart = widen("\t\"");
    Text keyEnd = widen("\" : \"");
    Text valueStart = widen("\"");
};

// Writes the layout from the events of the splitter. For an ordinary header, the joint between
// two members (the end of one, the key of the next) is built once per key, so a row is written
// as: open, value 0, joint 1, value 1, …, close. A header with very many keys is not expanded
// that way; its keys are walked in the header text itself as a row's fields go by, so a header of
// any size costs no more than its own text.
template <typename Unit> class LayoutWriter {
public:
    using View = std::basic_string_view<Unit>;
    using Text = std::basic_string<Unit>;

    LayoutWriter(BufferedWriter& out, const Delimiter<Unit>& delimiter, int& step)
        : m_out(out), m_delimiter(delimiter), m_step(step) {}

    void begin() {
        m_step = kOpenBrace;
        put(m_out, View(m_pieces.openBrace));
    }

    void setHeader(View header) {
        m_step = kSplitHeader;
        m_header = header;
        m_firstKeyEnd = m_delimiter.matches ? findDelimiter(header, 0, m_delimiter) : header.size();
        if (header.size() <= kExpandedHeaderLimit)
            expandJoints();
        m_step = kHeaderOnly;
    }

    void beginRow() {
        m_step = kObjectOpen;
        if (m_expanded) {
            put(m_out, joint(0));
            m_field = 0;
        } else {
            put(m_out, View(m_pieces.openObject));
            m_keyStart = 0;
            m_keyEnd = m_firstKeyEnd;
            m_hasKey = !m_header.empty();
            startMember();
        }
        m_step = kMember;
    }

    void piece(View text) { put(m_out, text); }

    void nextField() {
        if (m_expanded) {
            m_field = std::min(m_field + 1, m_jointEnds.size() - 1);
            put(m_out, joint(m_field));
            return;
        }
        put(m_out, View(m_pieces.joint));
        if (m_hasKey) {
            m_hasKey = m_keyEnd < m_header.size();
            if (m_hasKey) {
                m_keyStart = m_keyEnd + m_delimiter.units.size();
                m_keyEnd = findDelimiter(m_header, m_keyStart, m_delimiter);
            }
        }
        startMember();
    }

    void endRow() {
        m_step = kObjectClose;
        put(m_out, View(m_pieces.closeObject));
        m_step = kNextLine;
    }

    void emptyRow() {
        m_step = kObjectOpen;
        put(m_out, View(m_pieces.emptyObject));
        m_step = kNextLine;
    }

    void end() {
        m_step = kCloseBrace;
        put(m_out, View(m_pieces.closeBrace));
    }

protected:
    static constexpr std::size_t kExpandedHeaderLimit = std::size_t{1} << 16;

    // Joint 0 opens an object and starts its first member; joint k ends member k - 1 and starts
    // member k; the last one serves every member beyond the keys.
    void expandJoints() {
        std::vector<View> keys;
        if (!m_header.empty()) {
            for (std::size_t start = 0;;) {
                const std::size_t end =
                    m_delimiter.matches ? findDelimiter(m_header, start, m_delimiter) : m_header.size();
                keys.push_back(m_header.substr(start, end - start));
                if (end == m_header.size())
                    break;
                start = end + m_delimiter.units.size();
            }
        }
        const auto memberStart = [&](std::size_t k) {
            if (k >= keys.size())
                return m_pieces.valueStart;
            return m_pieces.keyStart + Text(keys[k]) + m_pieces.keyEnd;
        };
        m_joints = m_pieces.openObject + memberStart(0);
        m_jointEnds.push_back(m_joints.size());
        for (std::size_t k = 1; k <= std::max<std::size_t>(keys.size(), 1); ++k) {
            m_joints += m_pieces.joint + memberStart(k);
            m_jointEnds.push_back(m_joints.size());
        }
        m_expanded = true;
    }

    View joint(std::size_t k) const {
        const std::size_t start = k == 0 ? 0 : m_jointEnds[k - 1];
        return View(m_joints.data() + start, m_jointEnds[k] - start);
    }

    void startMember() {
        if (m_hasKey) {
            put(m_out, View(m_pieces.keyStart));
            put(m_out, m_header.substr(m_keyStart, m_keyEnd - m_keyStart));
            put(m_out, View(m_pieces.keyEnd));
        } else {
            put(m_out, View(m_pieces.valueStart));
        }
    }

    BufferedWriter& m_out;
    const Delimiter<Unit>& m_delimiter;
    int& m_step;
    const Pieces<Unit> m_pieces;
    View m_header;
    // The expanded form.
    bool m_expanded = false;
    Text m_joints;
    std::vector<std::size_t> m_jointEnds;
    std::size_t m_field = 0;
    // The walking form.
    std::size_t m_firstKeyEnd = 0;
    std::size_t m_keyStart = 0;
    std::size_t m_keyEnd = 0;
    bool m_hasKey = false;
};

// The layout with keys that were collected from the header record (HeaderThenRows) rather than
// walked in the header line: quoted or given keys are not stretches of that line. With
// `numbered`, a field beyond the keys is keyed by its column number rather than by none.
template <typename Unit> class KeyListLayoutWriter : public LayoutWriter<Unit> {
public:
    using View = std::basic_string_view<Unit>;

    KeyListLayoutWriter(BufferedWriter& out, int& step, bool numbered)
        : LayoutWriter<Unit>(out, m_noDelimiter, step), m_numbered(numbered) {}

    void headerPiece(View text) { m_keys.append(text); }
    void endHeaderField() { m_keys.endField(); }
    void endHeader() {}

    void beginRow() {
        this->m_step = kObjectOpen;
        put(this->m_out, View(this->m_pieces.openObject));
        m_field = 0;
        m_key = {};
        startKeyedMember();
        this->m_step = kMember;
    }

    void nextField() {
        put(this->m_out, View(this->m_pieces.joint));
        ++m_field;
        startKeyedMember();
    }

private:
    void startKeyedMember() {
        if (m_field < m_keys.size()) {
            put(this->m_out, View(this->m_pieces.keyStart));
            put(this->m_out, m_keys.next(m_key));
            put(this->m_out, View(this->m_pieces.keyEnd));
        } else if (m_numbered) {
            ColumnNumberUnits(m_field + 1, m_number);
            put(this->m_out, View(this->m_pieces.keyStart));
            put(this->m_out, View(m_number));
            put(this->m_out, View(this->m_pieces.keyEnd));
        } else {
            put(this->m_out, View(this->m_pieces.valueStart));
        }
    }

    static inline const Delimiter<Unit> m_noDelimiter{};
    const bool m_numbered;
    std::basic_string<Unit> m_number;
    HeaderFields<Unit> m_keys;
    typename HeaderFields<Unit>::Cursor m_key;
    std::size_t m_field = 0;
};

// Cuts the data lines into fields as their units arrive, in chunks cut anywhere, and tells the
// writer: beginRow(), piece() for each stretch of a field, nextField() at each delimiter,
// endRow(); emptyRow() for an empty line.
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
            }
            if (m_single) {
                // One search for the delimiter and the line ends together.
                const std::size_t hit = m_scanner.next(data, pos);
                m_writer.piece(View(data.data() + pos, hit - pos)); // within data: no check
                if (hit < size && data[hit] == m_delimiterUnit && m_delimiter.matches) {
                    m_writer.nextField();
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

template <typename Unit>
std::size_t readUnits(DecodingReader& reader, Unit* out, std::size_t capacity, int& step) {
    const int current = std::exchange(step, kRead);
    const std::size_t n = reader.read(out, capacity);
    step = current;
    return n;
}

// Feeds `splitter` the `end` units at the start of `buffer`, then the rest of the text a chunk at
// a time.
template <typename Unit, typename Split>
void feedToEnd(DecodingReader& reader, Split& splitter, UnitBuffer<Unit>& buffer, std::size_t end, bool atEnd,
               int& step, std::size_t chunk,
               const std::function<void(std::basic_string_view<Unit>)>& beforeChunk = {}) {
    std::size_t begin = 0;
    for (;;) {
        const std::basic_string_view<Unit> units(buffer.data() + begin, end - begin);
        if (beforeChunk)
            beforeChunk(units);
        begin += splitter.feed(units, atEnd);
        if (atEnd)
            return;
        // Left over: at most the start of a delimiter, or a quote whose meaning comes next.
        std::copy(buffer.data() + begin, buffer.data() + end, buffer.data());
        end -= begin;
        begin = 0;
        buffer.reserve(end + chunk);
        const std::size_t n = readUnits(reader, buffer.data() + end, chunk, step);
        atEnd = n == 0;
        end += n;
    }
}

template <typename Unit>
void streamLayout(DecodingReader& reader, const Delimiter<Unit>& delimiter, BufferedWriter& out, int& step,
                  std::size_t chunk) {
    using View = std::basic_string_view<Unit>;
    chunk = std::max<std::size_t>(chunk, 4);
    LayoutWriter<Unit> writer(out, delimiter, step);
    writer.begin();

    // The header line, held whole however long it is.
    UnitBuffer<Unit> header(chunk);
    std::size_t end = 0;
    std::size_t lineEnd = 0;
    bool atEnd = false;
    for (;;) {
        lineEnd = FindUnit(View(header.data(), end), lineEnd, Unit('\n'), Unit('\r'));
        if (lineEnd < end || atEnd)
            break;
        header.grow(end + chunk);
        const std::size_t n = readUnits(reader, header.data() + end, header.capacity() - end, step);
        atEnd = n == 0;
        end += n;
    }
    bool pendingCr = false;
    std::size_t pos = lineEnd;
    if (pos < end) {
        if (header.data()[pos] == Unit('\r') && pos + 1 == end)
            pendingCr = !atEnd, ++pos;
        else
            pos += header.data()[pos] == Unit('\r') && header.data()[pos + 1] == Unit('\n') ? 2 : 1;
    }

    // What follows the header moves to a buffer of its own; the header stays where it is, in no
    // more room than it takes.
    end -= pos;
    UnitBuffer<Unit> buffer(std::max(chunk, end));
    std::copy_n(header.data() + pos, end, buffer.data());
    header.shrink(lineEnd);
    writer.setHeader(View(header.data(), lineEnd));

    Splitter<Unit, LayoutWriter<Unit>> splitter(delimiter, writer, pendingCr);
    feedToEnd(reader, splitter, buffer, end, atEnd, step, chunk);
    writer.end();
}

// Streams the whole text through `splitter`, whose writer takes the first record as the header.
template <typename Unit, typename Split>
void streamRecords(DecodingReader& reader, Split& splitter, int& step, std::size_t chunk,
                   const std::function<void(std::basic_string_view<Unit>)>& beforeChunk = {}) {
    chunk = std::max<std::size_t>(chunk, 4);
    UnitBuffer<Unit> buffer(chunk);
    feedToEnd(reader, splitter, buffer, 0, false, step, chunk, beforeChunk);
}

// Feeds the text to the splitter of `format` with `rows` behind a HeaderThenRows, which takes
// the first record as the header unless `format` gives the keys.
template <typename Unit, typename Rows>
void splitRecords(DecodingReader& reader, const Delimiter<Unit>& delimiter, const RecordFormat& format,
                  Rows& rows, int& step, std::size_t chunk) {
    HeaderThenRows<Unit, Rows> records(rows);
    if (format.keySource != KeySource::FirstLine)
        records.giveHeader(GivenKeyUnits<Unit>(format, reader.encoding()));
    const auto stream = [&](auto& splitter) {
        if constexpr (std::is_same_v<Unit, char> && requires { rows.beginChunk(std::string_view(), true); })
            streamRecords<Unit>(reader, splitter, step, chunk, [&](std::string_view units) {
                bool inQuotes = false;
                if constexpr (requires { splitter.inQuotedValue(); })
                    inQuotes = splitter.inQuotedValue();
                rows.beginChunk(units, inQuotes);
            });
        else
            streamRecords<Unit>(reader, splitter, step, chunk);
    };
    if (format.quoted) {
        QuotedSplitter<Unit, HeaderThenRows<Unit, Rows>> splitter(
            delimiter.matches ? std::basic_string_view<Unit>(delimiter.units)
                              : std::basic_string_view<Unit>(),
            records);
        stream(splitter);
    } else {
        Splitter<Unit, HeaderThenRows<Unit, Rows>> splitter(delimiter, records, false);
        stream(splitter);
    }
}

// The layout of keys that are not stretches of the header line: quoted, given or numbered.
template <typename Unit>
void streamKeyListLayout(DecodingReader& reader, const Delimiter<Unit>& delimiter, const RecordFormat& format,
                         BufferedWriter& out, int& step, std::size_t chunk) {
    KeyListLayoutWriter<Unit> writer(out, step, format.keySource == KeySource::Numbered);
    writer.begin();
    step = kHeaderOnly;
    splitRecords(reader, delimiter, format, writer, step, chunk);
    writer.end();
}

template <typename Unit>
void streamJson(DecodingReader& reader, const Delimiter<Unit>& delimiter, const RecordFormat& format,
                BufferedWriter& out, int& step, std::size_t chunk) {
    step = kOpenBrace;
    const auto write = [&]<bool Typed>(std::bool_constant<Typed>) {
        JsonWriter<Unit, Typed> writer(out, format.output == OutputFormat::JsonLines, step,
                                       {kObjectOpen, kMember, kObjectClose, kCloseBrace},
                                       {format.types, format.emptyNull});
        splitRecords(reader, delimiter, format, writer, step, chunk);
        writer.end();
    };
    if (format.types || format.emptyNull)
        write(std::true_type());
    else
        write(std::false_type());
}

template <typename Unit>
void layoutOfText(std::basic_string_view<Unit> text, const Delimiter<Unit>& delimiter, BufferedWriter& out,
                  int& step) {
    LayoutWriter<Unit> writer(out, delimiter, step);
    writer.begin();
    const std::size_t lineEnd = FindUnit(text, 0, Unit('\n'), Unit('\r'));
    std::size_t pos = lineEnd;
    if (pos < text.size())
        pos += text[pos] == Unit('\r') && pos + 1 < text.size() && text[pos + 1] == Unit('\n') ? 2 : 1;
    writer.setHeader(text.substr(0, lineEnd));
    Splitter<Unit, LayoutWriter<Unit>> splitter(delimiter, writer, false);
    splitter.feed(text.substr(pos), true);
    writer.end();
}

void writeMark(BufferedWriter& out, TextEncoding encoding) {
    out.write(OutputByteOrderMark(encoding));
}

void layoutOfLines(const TextLines& lines, QStringView delimiter, BufferedWriter& out, int& step) {
    step = kOpenBrace;
    writeMark(out, lines.encoding());
    if (lines.encoding() == TextEncoding::Utf16)
        layoutOfText(lines.utf16(), delimiterFor16(delimiter), out, step);
    else
        layoutOfText(lines.bytes(), delimiterFor(delimiter, lines.encoding()), out, step);
}

// The output of `reader`'s text in `format`; `chunk` is the size of its reads in bytes.
void streamText(DecodingReader& reader, const RecordFormat& format, BufferedWriter& out, int& step,
                std::size_t chunk) {
    step = kOpenBrace;
    const bool wide = reader.encoding() == TextEncoding::Utf16;
    if (format.output != OutputFormat::Layout) {
        // Text without a mark must come as UTF-8 (UnmarkedTextOf()): the output is UTF-8.
        if (reader.encoding() == TextEncoding::Ansi)
            throw std::logic_error("JSON needs the input read as UTF-8 where it has no mark");
        if (wide)
            streamJson(reader, delimiterFor16(format.delimiter), format, out, step, chunk / 2);
        else
            streamJson(reader, delimiterFor(format.delimiter, reader.encoding()), format, out, step, chunk);
        return;
    }
    writeMark(out, reader.encoding());
    const bool keyList = format.quoted || format.keySource != KeySource::FirstLine;
    if (wide) {
        const Delimiter<char16_t> delimiter = delimiterFor16(format.delimiter);
        if (keyList)
            streamKeyListLayout(reader, delimiter, format, out, step, chunk / 2);
        else
            streamLayout(reader, delimiter, out, step, chunk / 2);
    } else {
        const Delimiter<char> delimiter = delimiterFor(format.delimiter, reader.encoding(), format.encoding);
        if (keyList)
            streamKeyListLayout(reader, delimiter, format, out, step, chunk);
        else
            streamLayout(reader, delimiter, out, step, chunk);
    }
}

} // namespace

void ConvertTextToJson(DecodingReader& reader, const RecordFormat& format, BufferedWriter& out, int& step,
                       std::size_t bufferSize) {
    try {
        streamText(reader, format, out, step, bufferSize);
    } catch (const UnclosedQuote&) {
        // Found once the input ends, whatever was being written last: a fault of the reading.
        step = kRead;
        throw;
    }
}

QByteArray ConvertBytesToJson(QByteArrayView file, const RecordFormat& format, std::size_t bufferSize) {
    QByteArray bytes;
    {
        MemorySource source(file);
        DecodingReader reader(source, UnmarkedTextOf(format), bufferSize);
        ByteArrayWriter out(bytes, bufferSize);
        int step = 0;
        streamText(reader, format, out, step,
                   bufferSize * (reader.encoding() == TextEncoding::Utf16 ? 2 : 1));
    }
    return bytes;
}

QByteArray ConvertLinesToJsonBytes(const TextLines& lines, QStringView delimiter, std::size_t bufferSize) {
    QByteArray bytes;
    {
        ByteArrayWriter out(bytes, bufferSize);
        int step = 0;
        layoutOfLines(lines, delimiter, out, step);
    }
    return bytes;
}

void ConvertLinesToJson(const TextLines& lines, QStringView delimiter, const QString& destination,
                        int& step) {
    step = kOpenBrace;
    ResultFile file(destination);
    layoutOfLines(lines, delimiter, file, step);
    file.commit();
}

} // namespace tessaline
