#include "TextReader.h"

#include "RawFile.h"

#include <QStringDecoder>
#include <QtEndian>

namespace tessaline {
namespace {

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

QByteArray unitsOf(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray decodeUtf16(QByteArray bytes, bool bigEndian) {
    // A lone byte at the end is half a code unit: it reads as a replacement character.
    const bool odd = bytes.size() % 2 != 0;
    if (odd)
        bytes.chop(1);
    auto* units = reinterpret_cast<char16_t*>(bytes.data());
    const qsizetype count = bytes.size() / 2;
    for (qsizetype i = 0; i < count; ++i) {
        units[i] = bigEndian ? qFromBigEndian<char16_t>(&units[i]) : qFromLittleEndian<char16_t>(&units[i]);
    }
    if (odd) {
        const char16_t replacement = QChar::ReplacementCharacter;
        bytes.append(reinterpret_cast<const char*>(&replacement), 2);
    }
    return bytes;
}

// The mark is gone by now: a U+FEFF at the start of what remains is text, and is kept.
QByteArray decodeUtf8(QByteArray bytes) {
    if (QByteArrayView(bytes).isValidUtf8())
        return bytes;
    return DecodeLine(TextEncoding::Utf8, std::string_view(bytes.constData(), std::size_t(bytes.size())))
        .toUtf8();
}

QByteArray decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return unitsOf(decoder.decode(bytes));
}

// `bytes` is the whole file; its mark, when there is one, is `mark`.
TextLines decodeAs(ByteOrderMark mark, QByteArray bytes) {
    bytes.remove(0, ByteOrderMarkLength(mark));
    switch (mark) {
    case ByteOrderMark::None:
        return TextLines(TextEncoding::Ansi, std::move(bytes));
    case ByteOrderMark::Utf8:
        return TextLines(TextEncoding::Utf8, decodeUtf8(std::move(bytes)));
    case ByteOrderMark::Utf16LE:
        return TextLines(TextEncoding::Utf16, decodeUtf16(std::move(bytes), false));
    case ByteOrderMark::Utf16BE:
        return TextLines(TextEncoding::Utf16, decodeUtf16(std::move(bytes), true));
    case ByteOrderMark::Utf32LE:
        return TextLines(TextEncoding::Utf16, decodeWith(QStringConverter::Utf32LE, bytes));
    case ByteOrderMark::Utf32BE:
        return TextLines(TextEncoding::Utf16, decodeWith(QStringConverter::Utf32BE, bytes));
    }
    Q_UNREACHABLE();
}

void setFlags(ByteOrderMark mark, EncodingFlags& flags) {
    flags.Utf8Flag = mark == ByteOrderMark::Utf8;
    flags.UnicodeFlag = mark != ByteOrderMark::None && mark != ByteOrderMark::Utf8;
}

} // namespace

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

bool DetectByteOrderMark(const QString& path, EncodingFlags& flags) {
    flags.Utf8Flag = false;
    qint64 size = 0;
    const QByteArray head = ReadFileHead(path, 4, size);
    const ByteOrderMark mark = DetectByteOrderMark(head, size);
    flags.Utf8Flag = mark == ByteOrderMark::Utf8;
    return mark != ByteOrderMark::None && mark != ByteOrderMark::Utf8;
}

TextLines DecodeTextFile(QByteArray bytes, EncodingFlags& flags) {
    const ByteOrderMark mark = DetectByteOrderMark(bytes, bytes.size());
    setFlags(mark, flags);
    return decodeAs(mark, std::move(bytes));
}

TextLines ReadTextLines(const QString& path, EncodingFlags& flags) {
    flags.Utf8Flag = false;
    return DecodeTextFile(ReadWholeFile(path), flags);
}

TextLines ReadLinesPlain(const QString& path, const EncodingFlags& flags) {
    QByteArray bytes = ReadWholeFile(path);
    ByteOrderMark mark = ByteOrderMark::None;
    if (flags.UnicodeFlag) {
        mark = DetectByteOrderMark(bytes, bytes.size());
        // Unicode mode without a UTF-16 or UTF-32 mark reads little-endian UTF-16.
        if (mark == ByteOrderMark::None || mark == ByteOrderMark::Utf8)
            mark = ByteOrderMark::Utf16LE, bytes.prepend("\xFF\xFE", 2);
    }
    return decodeAs(mark, std::move(bytes));
}

TextLines ReadLinesUtf8(const QString& path) {
    QByteArray bytes = ReadWholeFile(path);
    const bool marked = DetectByteOrderMark(bytes, bytes.size()) == ByteOrderMark::Utf8;
    return decodeAs(ByteOrderMark::Utf8, marked ? std::move(bytes) : bytes.prepend("\xEF\xBB\xBF", 3));
}

QStringList SplitIntoLines(QStringView text) {
    QStringList lines;
    LineCursor<char16_t> cursor({reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())});
    std::u16string_view line;
    while (cursor.next(line))
        lines.append(DecodeLine(TextEncoding::Utf16, line));
    return lines;
}

} // namespace tessaline
