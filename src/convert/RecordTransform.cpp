#include "RecordTransform.h"

#include "RawFile.h"
#include "TextWriter.h"
#include "Windows1252.h"

#include <QtEndian>

#include <string_view>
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
    kSplitRow = 186,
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
        for (std::size_t i = 0; i < n; ++i) {
            char le[2];
            qToLittleEndian<char16_t>(data[i], le);
            m_out.append(le, 2);
        }
    }

private:
    QByteArray& m_out;
};

// The delimiter in the units of the input; `matches` is false when the input cannot hold it.
template <typename Unit>
struct Delimiter {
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

template <typename Unit>
void splitFields(std::basic_string_view<Unit> line, const Delimiter<Unit>& delimiter,
                 std::vector<std::basic_string_view<Unit>>& fields) {
    fields.clear();
    if (line.empty())
        return;
    if (!delimiter.matches) {
        fields.push_back(line);
        return;
    }
    const std::size_t width = delimiter.units.size();
    std::size_t start = 0;
    for (;;) {
        const std::size_t hit = width == 1 ? line.find(delimiter.units[0], start)
                                           : line.find(std::basic_string_view<Unit>(delimiter.units), start);
        if (hit == std::basic_string_view<Unit>::npos) {
            fields.push_back(line.substr(start));
            return;
        }
        fields.push_back(line.substr(start, hit - start));
        start = hit + width;
    }
}

template <typename Unit, typename Sink>
class Writer {
public:
    explicit Writer(Sink& sink) : m_sink(sink) {}

    template <std::size_t N>
    void put(const char (&ascii)[N]) {
        if constexpr (std::is_same_v<Unit, char>) {
            m_sink.write(ascii, N - 1);
        } else {
            Unit units[N - 1];
            for (std::size_t i = 0; i + 1 < N; ++i)
                units[i] = Unit(ascii[i]);
            m_sink.write(units, N - 1);
        }
    }
    void put(std::basic_string_view<Unit> text) { m_sink.write(text.data(), text.size()); }

private:
    Sink& m_sink;
};

template <typename Unit, typename Sink>
void transform(const TextLines& lines, const Delimiter<Unit>& delimiter, Sink& sink, int& step) {
    using View = std::basic_string_view<Unit>;
    Writer<Unit, Sink> out(sink);
    LineCursor<Unit> cursor([&] {
        if constexpr (std::is_same_v<Unit, char>)
            return lines.bytes();
        else
            return lines.utf16();
    }());

    step = kOpenBrace;
    out.put("{\r\n");

    step = kSplitHeader;
    View header;
    cursor.next(header); // there is always a first line
    std::vector<View> keys;
    splitFields(header, delimiter, keys);

    step = kHeaderOnly;
    std::vector<View> values;
    View line;
    while (cursor.next(line)) {
        step = kObjectOpen;
        out.put("\t{\r\n");
        step = kSplitRow;
        splitFields(line, delimiter, values);
        const std::size_t count = values.size();
        step = kMember;
        for (std::size_t k = 0; k < count; ++k) {
            if (k < keys.size()) {
                out.put("\t\"");
                out.put(keys[k]);
                out.put("\" : \"");
            } else {
                out.put("\"");
            }
            out.put(values[k]);
            if (k + 1 < count)
                out.put("\", \r\n");
            else
                out.put("\"\r\n");
        }
        step = kObjectClose;
        out.put("\t}\r\n");
        step = kNextLine;
    }

    step = kCloseBrace;
    out.put("}");
}

template <typename Sink>
void transformAny(const TextLines& lines, QStringView delimiter, Sink& sink, int& step) {
    if (lines.encoding() == TextEncoding::Utf16)
        transform<char16_t>(lines, delimiterFor16(delimiter), sink, step);
    else
        transform<char>(lines, delimiterFor(delimiter, lines.encoding()), sink, step);
}

} // namespace

void ConvertLinesToJson(const TextLines& lines, QStringView delimiter, const QString& destination, int& step) {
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
