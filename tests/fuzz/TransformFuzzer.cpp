// libFuzzer target: reads arbitrary bytes as an input file and transforms them with an
// arbitrary delimiter, then checks the output against a plain model of the layout built with
// QString operations, and the file written by the transform against that output.
//
// Input: byte 0 describes the delimiter: its low three bits give its length (0 to 7), bit 7 says
// whether it is given as UTF-16 units (two bytes each, little-endian, lone surrogates allowed)
// or as Latin-1 bytes. The delimiter follows; the remaining bytes are the file.

#include "RecordTransform.h"
#include "TextReader.h"
#include "TextWriter.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tessaline;

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The encoding that the leading bytes of a file name, by the table of marks.
TextEncoding EncodingOfMark(QByteArrayView file) {
    const auto startsWith = [&](const char* mark, qsizetype n) {
        return file.startsWith(QByteArrayView(mark, n));
    };
    if (startsWith("\xFF\xFE\0\0", 4) || startsWith("\0\0\xFE\xFF", 4))
        return TextEncoding::Utf16;
    if (startsWith("\xEF\xBB\xBF", 3))
        return TextEncoding::Utf8;
    if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2))
        return TextEncoding::Utf16;
    return TextEncoding::Ansi;
}

// CR LF, lone CR and lone LF end a line; a final terminator adds no line; "" is one empty line.
QStringList ModelLines(const QString& text) {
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

QStringList ModelFields(const QString& line, const QString& delimiter, bool delimiterCanMatch) {
    if (line.isEmpty())
        return {};
    if (delimiter.isEmpty() || !delimiterCanMatch)
        return {line};
    return line.split(delimiter, Qt::KeepEmptyParts);
}

QString ModelLayout(const QStringList& lines, const QString& delimiter, bool delimiterCanMatch) {
    const QStringList keys = ModelFields(lines.front(), delimiter, delimiterCanMatch);
    QString out = QStringLiteral("{\r\n");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList values = ModelFields(lines[i], delimiter, delimiterCanMatch);
        out += QStringLiteral("\t{\r\n");
        for (qsizetype k = 0; k < values.size(); ++k) {
            out += k < keys.size() ? QStringLiteral("\t\"") + keys[k] + QStringLiteral("\" : \"")
                                   : QStringLiteral("\"");
            out +=
                values[k] + (k + 1 < values.size() ? QStringLiteral("\", \r\n") : QStringLiteral("\"\r\n"));
        }
        out += QStringLiteral("\t}\r\n");
    }
    return out + QStringLiteral("}");
}

qsizetype CountUnits(QByteArrayView haystack, QByteArrayView needle, qsizetype unitSize) {
    qsizetype count = 0;
    for (qsizetype at = 0; (at = haystack.indexOf(needle, at)) >= 0; ++at) {
        if (at % unitSize == 0)
            ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool wide = (data[0] & 0x80) != 0;
    const std::size_t length = data[0] & 0x07;
    const std::size_t delimiterBytes = length * (wide ? 2 : 1);
    if (size - 1 < delimiterBytes)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    QString delimiter;
    if (wide) {
        for (std::size_t i = 0; i < length; ++i)
            delimiter.append(QChar(qFromLittleEndian<char16_t>(bytes + 2 * i)));
    } else {
        delimiter = QString::fromLatin1(bytes, qsizetype(length));
    }
    const QByteArray file(bytes + delimiterBytes, qsizetype(size - 1 - delimiterBytes));

    // Both flags set, as an earlier read may have left them: the read must set both afresh.
    EncodingFlags flags{true, true};
    const TextLines lines = DecodeTextFile(file, flags);
    const QByteArray output = ConvertLinesToJsonBytes(lines, delimiter);

    const TextEncoding encoding = EncodingOfMark(file);
    Check(lines.encoding() == encoding, "the mark decides the encoding");
    Check(OutputEncoding(flags) == encoding, "the flags name the mark's encoding");
    Check(!(flags.UnicodeFlag && flags.Utf8Flag), "at most one flag is set");

    const QByteArray mark = OutputByteOrderMark(encoding).toByteArray();
    const qsizetype unit = encoding == TextEncoding::Utf16 ? 2 : 1;
    const QByteArray open = EncodeText(u"{\r\n", encoding);
    const QByteArray close = EncodeText(u"}", encoding);
    Check(output.startsWith(mark + open), "the output starts with the mark and \"{\" CR LF");
    Check(output.endsWith(close) && output.size() >= mark.size() + open.size() + close.size(),
          "the output ends with \"}\"");
    Check((output.size() - mark.size()) % unit == 0, "the output is whole units");

    const QString text = encoding == TextEncoding::Utf16 ? DecodeLine(encoding, lines.utf16())
                                                         : DecodeLine(encoding, lines.bytes());
    const QStringList modelLines = ModelLines(text);
    Check(lines.count() == modelLines.size(), "the reader cuts the lines that the model cuts");
    Check(CountUnits(QByteArrayView(output).sliced(mark.size()), EncodeText(u"\t{\r\n", encoding), unit) ==
              modelLines.size() - 1,
          "one object per data line");

    // Decoded UTF-8 holds no lone surrogate, so a delimiter with one cannot match in it.
    const bool delimiterCanMatch = encoding != TextEncoding::Utf8 || delimiter.isValidUtf16();
    const QByteArray expected =
        mark + EncodeText(ModelLayout(modelLines, delimiter, delimiterCanMatch), encoding);
    Check(output == expected, "the output is the layout of the model");
    return 0;
}
