// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextLines.h"

#include "Windows1252.h"

#include <QStringDecoder>

namespace tessaline {

QString DecodeLine(TextEncoding encoding, std::string_view line) {
    const QByteArrayView bytes(line.data(), qsizetype(line.size()));
    if (encoding != TextEncoding::Utf8)
        return DecodeWindows1252(bytes);
    // QString::fromUtf8 would drop a U+FEFF that starts the line; here it is text, not a mark.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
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
