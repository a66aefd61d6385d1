// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextWriter.h"

#include "RawFile.h"
#include "Windows1252.h"

#include <QtEndian>

namespace tessaline {

TextEncoding OutputEncoding(const EncodingFlags& flags) {
    if (flags.UnicodeFlag)
        return TextEncoding::Utf16;
    return flags.Utf8Flag ? TextEncoding::Utf8 : TextEncoding::Ansi;
}

QByteArrayView OutputByteOrderMark(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16:
        return QByteArrayView("\xFF\xFE", 2);
    case TextEncoding::Utf8:
        return QByteArrayView("\xEF\xBB\xBF", 3);
    case TextEncoding::Ansi:
        break;
    }
    return {};
}

QByteArray EncodeText(QStringView text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16: {
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            qToLittleEndian<char16_t>(text[i].unicode(), bytes.data() + 2 * i);
        return bytes;
    }
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Ansi:
        break;
    }
    return EncodeWindows1252(text);
}

void WriteTextFile(QStringView text, const QString& path, int mode, const EncodingFlags& flags) {
    const TextEncoding encoding = OutputEncoding(flags);
    OutputFile file(path, mode <= 1 ? OutputFile::Mode::Replace : OutputFile::Mode::Append);
    if (file.initialSize() == 0) {
        const QByteArrayView mark = OutputByteOrderMark(encoding);
        file.write(mark.data(), std::size_t(mark.size()));
    }
    const QByteArray bytes = EncodeText(text, encoding);
    file.write(bytes.constData(), std::size_t(bytes.size()));
    file.close();
}

} // namespace tessaline
