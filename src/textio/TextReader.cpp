// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextReader.h"

#include "RawFile.h"

#include <algorithm>

namespace tessaline {
namespace {

// Grows `units` by kStep units (65536) at a time, lets the reader fill the new tail, then trims to
// the count it returned. Only a read of 0 ends the loop, so a short read does not. For example,
// 70000 units come back as 65536, then 4464, then 0. The array holds raw units, so a char16_t
// result is two bytes per unit.
template <typename Unit> QByteArray readAll(DecodingReader& reader) {
    QByteArray units;
    constexpr std::size_t kStep = 1 << 16;
    for (;;) {
        const qsizetype at = units.size();
        units.resize(at + qsizetype(kStep * sizeof(Unit)));
        const std::size_t n = reader.read(reinterpret_cast<Unit*>(units.data() + at), kStep);
        units.resize(at + qsizetype(n * sizeof(Unit)));
        if (n == 0)
            return units;
    }
}

// The unit width follows the reader's own encoding: UTF-16 is collected as char16_t units and
// every other encoding as single bytes, and TextLines is given both.
TextLines decodeAll(DecodingReader& reader) {
    const TextEncoding encoding = reader.encoding();
    return TextLines(encoding,
                     encoding == TextEncoding::Utf16 ? readAll<char16_t>(reader) : readAll<char>(reader));
}

// Decodes bytes held in memory with the mark the caller passes to the DecodingReader, and lets
// decodeAll pick the unit width from the reader.
TextLines decodeAs(ByteOrderMark mark, QByteArrayView bytes) {
    MemorySource source(bytes);
    DecodingReader reader(source, mark);
    return decodeAll(reader);
}

} // namespace

// Utf8Flag is set only by the UTF-8 mark, and UnicodeFlag by any other mark. With
// ByteOrderMark::None, both end up false.
void SetEncodingFlags(ByteOrderMark mark, EncodingFlags& flags) {
    flags.Utf8Flag = mark == ByteOrderMark::Utf8;
    flags.UnicodeFlag = mark != ByteOrderMark::None && mark != ByteOrderMark::Utf8;
}

// Utf8Flag is cleared before the read so that a throw from ReadFileHead leaves it false. Four
// bytes are enough to cover the longest mark. UnicodeFlag is left untouched; its value is returned
// instead.
bool DetectByteOrderMark(const QString& path, EncodingFlags& flags) {
    flags.Utf8Flag = false;
    qint64 size = 0;
    const QByteArray head = ReadFileHead(path, 4, size);
    const ByteOrderMark mark = DetectByteOrderMark(head, size);
    flags.Utf8Flag = mark == ByteOrderMark::Utf8;
    return mark != ByteOrderMark::None && mark != ByteOrderMark::Utf8;
}

TextLines DecodeTextFile(QByteArray bytes, EncodingFlags& flags) {
    MemorySource source(bytes);
    // The bytes are all here: a buffer larger than they are would only be allocated and cleared.
    DecodingReader reader(source,
                          std::min(std::size_t(bytes.size()) + 1, DecodingReader::kDefaultBufferSize));
    // The flags are set from the mark the reader reports, before any unit is decoded.
    SetEncodingFlags(reader.mark(), flags);
    return decodeAll(reader);
}

TextLines ReadTextLines(const QString& path, EncodingFlags& flags) {
    // Cleared first so that a throw from ReadWholeFile leaves Utf8Flag false and UnicodeFlag as it
    // was.
    flags.Utf8Flag = false;
    return DecodeTextFile(ReadWholeFile(path), flags);
}

TextLines ReadLinesPlain(const QString& path, const EncodingFlags& flags) {
    const QByteArray bytes = ReadWholeFile(path);
    ByteOrderMark mark = ByteOrderMark::None;
    // Without UnicodeFlag the mark stays None and the bytes go to the reader as they are. With
    // UnicodeFlag, the mark is detected over the whole buffer.
    if (flags.UnicodeFlag) {
        mark = DetectByteOrderMark(bytes, bytes.size());
        // Unicode mode without a UTF-16 or UTF-32 mark reads little-endian UTF-16.
        if (mark == ByteOrderMark::None || mark == ByteOrderMark::Utf8)
            mark = ByteOrderMark::Utf16LE;
    }
    return decodeAs(mark, bytes);
}

TextLines ReadLinesUtf8(const QString& path) {
    // The UTF-8 mark is forced whatever the bytes begin with.
    return decodeAs(ByteOrderMark::Utf8, ReadWholeFile(path));
}

QStringList SplitIntoLines(QStringView text) {
    QStringList lines;
    // Walks the string's own UTF-16 units without copying them. LineCursor::next hands out one
    // line per call until it returns false, and DecodeLine turns each line back into a QString.
    LineCursor<char16_t> cursor({reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())});
    std::u16string_view line;
    while (cursor.next(line))
        lines.append(DecodeLine(TextEncoding::Utf16, line));
    return lines;
}

} // namespace tessaline
