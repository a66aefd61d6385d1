#include "RecordTransform.h"

#include "RawFile.h"
#include "TextWriter.h"
#include "Windows1252.h"

#include <QtEndian>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaline {
namespace {

// Step numbers that a failure reports.
enum Step : int {
    kOpenBrace = 174,
    kSplitHeader = 176,
    kHeaderOnly = 178,
    kNextLine = 180,
    kObjectOpen = 182,
    kMember = 196,
    kObjectClose = 200,
    kCloseBrace = 208,
};

// Writes units to an OutputFile as little-endian bytes.
class FileSink {
public:
    explicit FileSink(OutputFile& file) : m_file(file) {}
    void write(const char* data, std::size_t n) { m_file.write(data, n); }
    void write(const char16_t* data, std::size_t n) {
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            m_file.write(reinterpret_cast<const char*>(data), n * 2);
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                char le[2];
                qToLittleEndian<char16_t>(data[i], le);
                m_file.write(le, 2);
            }
        }
    }

private:
    OutputFile& m_file;
};

class BytesSink {
public:
    explicit BytesSink(QByteArray& out) : m_out(out) {}
    void write(const char* data, std::size_t n) { m_out.append(data, qsizetype(n)); }
    void write(const char16_t* data, std::size_t n) {
        const qsizetype at = m_out.size();
        m_out.resize(at + qsizetype(n) * 2);
        qToLittleEndian<char16_t>(data, qsizetype(n), m_out.data() + at);
    }

private:
    QByteArray& m_out;
};

// The delimiter in the units of the input; `matches` is false when the input cannot hold it.
template <typename Unit> struct Delimiter {
    std::basic_string<Unit> units;
    bool matches = false;
};

Delimiter<char> delimiterFor(QStringView delimiter, TextEncoding encoding) {
    Delimiter<char> d;
    if (encoding == TextEncoding::Utf8) {
        // Decoded UTF-8 never holds a lone surrogate.
        d.matches = delimiter.isValidUtf16();
        const QByteArray utf8 = delimiter.toUtf8();
        d.units.assign(utf8.constData(), std::size_t(utf8.size()));
    } else {
        QByteArray bytes;
        d.matches = EncodeWindows1252Exactly(delimiter, bytes);
        d.units.assign(bytes.constData(), std::size_t(bytes.size()));
    }
    d.matches = d.matches && !d.units.empty();
    return d;
}

Delimiter<char16_t> delimiterFor16(QStringView delimiter) {
    Delimiter<char16_t> d;
    d.units.assign(reinterpret_cast<const char16_t*>(delimiter.utf16()), std::size_t(delimiter.size()));
    d.matches = !d.units.empty();
    return d;
}

// Calls `f(field, index)` for each field of `line`, left to right, without copying.
template <typename Unit, typename F>
void forEachField(std::basic_string_view<Unit> line, const Delimiter<Unit>& delimiter, F&& f) {
    using View = std::basic_string_view<Unit>;
    if (line.empty())
        return;
    if (!delimiter.matches) {
        f(line, 0);
        return;
    }
    std::size_t index = 0;
    std::size_t start = 0;
    if (delimiter.units.size() == 1) {
        const Unit unit = delimiter.units[0];
        for (std::size_t hit; (hit = FindUnit(line, start, unit)) < line.size(); start = hit + 1)
            f(line.substr(start, hit - start), index++);
        f(line.substr(start), index);
        return;
    }
    const View units(delimiter.units);
    for (std::size_t hit; (hit = line.find(units, start)) != View::npos; start = hit + units.size())
        f(line.substr(start, hit - start), index++);
    f(line.substr(start), index);
}

// The fixed pieces of one file's objects, built once from its header, so that a row is written
// as: open, value 0, joint 1, value 1, ..., close. A joint ends the member before it and starts
// the next one, with its key when the header has one.
template <typename Unit> class ObjectPieces {
public:
    using View = std::basic_string_view<Unit>;
    using Text = std::basic_string<Unit>;

    ObjectPieces(View header, const Delimiter<Unit>& delimiter) {
        std::vector<View> keys;
        forEachField(header, delimiter, [&](View key, std::size_t) { keys.push_back(key); });
        m_pieces.push_back(widen("\t{\r\n") + memberStart(keys, 0));
        // The last joint serves every member beyond the keys.
        for (std::size_t k = 1; k <= std::max<std::size_t>(keys.size(), 1); ++k)
            m_pieces.push_back(widen("\", \r\n") + memberStart(keys, k));
    }

    View open() const { return m_pieces.front(); }
    View joint(std::size_t index) const { return m_pieces[std::min(index, m_pieces.size() - 1)]; }
    View close() const { return m_close; }
    View emptyObject() const { return m_empty; }

private:
    static Text widen(std::string_view ascii) { return Text(ascii.begin(), ascii.end()); }
    static Text memberStart(const std::vector<View>& keys, std::size_t k) {
        return k < keys.size() ? widen("\t\"") + Text(keys[k]) + widen("\" : \"") : widen("\"");
    }

    std::vector<Text> m_pieces;
    Text m_close = widen("\"\r\n\t}\r\n");
    Text m_empty = widen("\t{\r\n\t}\r\n");
};

template <typename Unit, typename Sink, std::size_t N> void putAscii(Sink& sink, const char (&ascii)[N]) {
    Unit units[N - 1];
    std::copy(ascii, ascii + N - 1, units);
    sink.write(units, N - 1);
}

template <typename Unit, typename Sink>
void transform(const TextLines& lines, const Delimiter<Unit>& delimiter, Sink& sink, int& step) {
    using View = std::basic_string_view<Unit>;
    const auto put = [&sink](View text) { sink.write(text.data(), text.size()); };
    LineCursor<Unit> cursor([&] {
        if constexpr (std::is_same_v<Unit, char>)
            return lines.bytes();
        else
            return lines.utf16();
    }());

    step = kOpenBrace;
    putAscii<Unit>(sink, "{\r\n");

    step = kSplitHeader;
    View header;
    cursor.next(header); // there is always a first line
    const ObjectPieces<Unit> pieces(header, delimiter);

    step = kHeaderOnly;
    View line;
    while (cursor.next(line)) {
        step = kObjectOpen;
        if (line.empty()) {
            put(pieces.emptyObject());
        } else {
            put(pieces.open());
            step = kMember;
            forEachField(line, delimiter, [&](View value, std::size_t index) {
                if (index > 0)
                    put(pieces.joint(index));
                put(value);
            });
            step = kObjectClose;
            put(pieces.close());
        }
        step = kNextLine;
    }

    step = kCloseBrace;
    putAscii<Unit>(sink, "}");
}

template <typename Sink>
void transformAny(const TextLines& lines, QStringView delimiter, Sink& sink, int& step) {
    if (lines.encoding() == TextEncoding::Utf16)
        transform<char16_t>(lines, delimiterFor16(delimiter), sink, step);
    else
        transform<char>(lines, delimiterFor(delimiter, lines.encoding()), sink, step);
}

} // namespace

void ConvertLinesToJson(const TextLines& lines, QStringView delimiter, const QString& destination,
                        int& step) {
    step = kOpenBrace;
    OutputFile file(destination, OutputFile::Mode::Replace);
    const QByteArrayView mark = OutputByteOrderMark(lines.encoding());
    file.write(mark.data(), std::size_t(mark.size()));
    FileSink sink(file);
    transformAny(lines, delimiter, sink, step);
    file.close();
}

QByteArray ConvertLinesToJsonBytes(const TextLines& lines, QStringView delimiter) {
    QByteArray out(OutputByteOrderMark(lines.encoding()).toByteArray());
    BytesSink sink(out);
    int step = 0;
    transformAny(lines, delimiter, sink, step);
    return out;
}

} // namespace tessaline
