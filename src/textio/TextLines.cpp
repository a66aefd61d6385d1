#include "TextLines.h"

#include "Windows1252.h"

namespace tessaline {

QString DecodeLine(TextEncoding encoding, std::string_view line) {
    const QByteArrayView bytes(line.data(), qsizetype(line.size()));
    return encoding == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : DecodeWindows1252(bytes);
}

QString DecodeLine(TextEncoding, std::u16string_view line) {
    return QString(reinterpret_cast<const QChar*>(line.data()), qsizetype(line.size()));
}

QStringList TextLines::toStringList() const {
    QStringList lines;
    forEachLine([&](auto line) { lines.append(DecodeLine(m_encoding, line)); });
    return lines;
}

qsizetype TextLines::count() const {
    qsizetype n = 0;
    forEachLine([&](auto) { ++n; });
    return n;
}

} // namespace tessaline
