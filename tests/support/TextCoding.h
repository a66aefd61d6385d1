// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Texts as the models of the tests and the fuzz target hold them: an input decoded whole by the
// reader of the conversion and cut into lines, and a text encoded as a layout output of that
// encoding is.

#include "RawFile.h"
#include "TextDecoder.h"
#include "Windows1252.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>
#include <QtEndian>

#include <algorithm>
#include <cstddef>

namespace tessaline::test {

// The whole text that DecodingReader gives for `bytes` (a mark included), read through buffers of
// `bufferSize` bytes; `encoding` is what the mark decided.
inline QString DecodedText(QByteArrayView bytes, TextEncoding& encoding,
                           std::size_t bufferSize = DecodingReader::kDefaultBufferSize) {
    MemorySource source(bytes);
    DecodingReader reader(source, bufferSize);
    encoding = reader.encoding();
    const std::size_t unitSize = encoding == TextEncoding::Utf16 ? 2 : 1;
    const std::size_t step = std::max<std::size_t>(bufferSize, 4); // read() takes at least 4
    QByteArray units;
    for (std::size_t n = 1; n > 0;) {
        const qsizetype at = units.size();
        units.resize(at + qsizetype(step * unitSize));
        n = encoding == TextEncoding::Utf16
                ? reader.read(reinterpret_cast<char16_t*>(units.data() + at), step)
                : reader.read(units.data() + at, step);
        units.resize(at + qsizetype(n * unitSize));
    }
    switch (encoding) {
    case TextEncoding::Utf16:
        return QString(reinterpret_cast<const QChar*>(units.constData()), units.size() / 2);
    case TextEncoding::Utf8: {
        // A U+FEFF after the mark is text: QString::fromUtf8 would drop one that starts the text.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(units);
    }
    case TextEncoding::Ansi:
        break;
    }
    return DecodeWindows1252(units);
}

// `text` in `encoding`: UTF-16LE, UTF-8, or the 8-bit code page with "?" for what it lacks.
inline QByteArray EncodedText(QStringView text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16: {
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
        return bytes;
    }
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Ansi:
        break;
    }
    return EncodeWindows1252(text);
}

// The lines of `text`: CR LF, a lone CR and a lone LF end a line; a line end at the very end adds
// no line, and an empty text is one empty line.
inline QStringList LinesOf(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines.append(text.mid(start, i - start));
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size() || lines.isEmpty())
        lines.append(text.mid(start));
    return lines;
}

} // namespace tessaline::test
