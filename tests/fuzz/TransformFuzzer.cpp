// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: reads arbitrary bytes as an input file and transforms them with an
// arbitrary delimiter, then checks the layout against a plain model built with QString operations
// on the text that the reader decodes. The same input goes through the transform in every format,
// with and without quoted fields, through small buffers and large, which must give the same
// bytes: JSON and JSON Lines must parse (QJsonDocument), and without quotes hold the model's keys
// and fields; quoted reading of a text without quotes must change nothing. Typed JSON must hold
// the same fields, bare exactly where the number grammar, true, false or an empty field says; a
// named encoding must read alike through every buffer.
//
// Input: byte 0 describes the delimiter: its low three bits give its length (0 to 7), bit 7 says
// whether it is given as UTF-16 units (two bytes each, little-endian, lone surrogates allowed)
// or as Latin-1 bytes; bit 6 whether typed JSON reads quoted fields, and which encoding is
// named. The delimiter follows; the remaining bytes are the file.

#include "Failure.h"
#include "JsonKeys.h"
#include "JsonText.h"
#include "RecordTransform.h"
#include "TextWriter.h"
#include "Windows1252.h"

#include "support/TextCoding.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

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

// A text without a mark as the JSON outputs read it: each well-formed UTF-8 sequence as its
// character, every other byte as its Windows-1252 character.
QString ModelUtf8OrCodePage(QByteArrayView bytes) {
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        // The shortest valid stretch from here is the sequence that starts here, if any.
        qsizetype length = 1;
        while (length <= 4 && i + length <= bytes.size() && !bytes.sliced(i, length).isValidUtf8())
            ++length;
        if (length <= 4 && i + length <= bytes.size()) {
            // Decoded on its own, but a U+FEFF is a character here, not a mark to drop.
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
            text += decoder(bytes.sliced(i, length));
            i += length;
        } else {
            text += QChar(Windows1252ToUnicode(static_cast<unsigned char>(bytes[i])));
            ++i;
        }
    }
    return text;
}

// The member names of the JSON objects for `keys`, and of the value in 0-based column `column`.
class ModelNames {
public:
    explicit ModelNames(const QStringList& keys) : m_taken(keys.begin(), keys.end()) {
        QHash<QString, int> next;
        for (const QString& key : keys) {
            if (!next.contains(key)) {
                next[key] = 2;
                m_names << key;
                continue;
            }
            QString name;
            do
                name = key + u'_' + QString::number(next[key]++);
            while (m_taken.contains(name));
            m_taken << name;
            m_names << name;
        }
    }
    QString name(qsizetype column) const {
        if (column < m_names.size())
            return m_names[column];
        const QString base = QString::number(column + 1);
        QString name = base;
        for (int k = 2; m_taken.contains(name); ++k)
            name = base + u'_' + QString::number(k);
        return name;
    }

private:
    QSet<QString> m_taken;
    QStringList m_names;
};

// A text as escaped JSON string content, as the writer gives it to the key store.
std::string EscapedJson(const QString& text) {
    struct Sink {
        std::string bytes;
        void write(const char* data, std::size_t size) { bytes.append(data, size); }
    } sink;
    char16_t pending = 0;
    WriteJsonString(
        sink, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())),
        pending);
    FinishJsonString(sink, pending);
    return sink.bytes;
}

// The key store gives the model's names both ways: built ahead for every row, and walked again
// for each row, as a header too long to build ahead is.
void CheckKeyStore(const QStringList& keys, const ModelNames& names) {
    const auto opening = [&](qsizetype column) {
        return std::string(JsonKeys::kMemberStart) + EscapedJson(names.name(column)) +
               std::string(JsonKeys::kMemberEnd);
    };
    for (const std::size_t limit : {JsonKeys::kExpandedLimit, std::size_t{0}}) {
        JsonKeys store(limit);
        for (const QString& key : keys) {
            store.append(EscapedJson(key));
            store.endField();
        }
        store.finish();
        Check(store.size() == std::size_t(keys.size()), "one name per key");
        if (store.expanded()) {
            for (qsizetype k = 0; k < keys.size(); ++k)
                Check(store.openings()[std::size_t(k)] == opening(k), "built names are the model's");
        }
        for (int row = 0; row < 2; ++row) {
            JsonKeys::Walk walk;
            store.startWalk(walk);
            std::string member;
            for (qsizetype k = 0; k < keys.size(); ++k)
                Check(store.nextMember(walk, member) && member == opening(k), "walked names are the model's");
            Check(!store.nextMember(walk, member), "a walk ends with the header");
        }
        for (qsizetype column = keys.size(); column < keys.size() + 3; ++column) {
            std::string member;
            store.extraMember(std::size_t(column), member);
            Check(member == opening(column), "names beyond the header are the model's");
        }
    }
}

// The output of `file` in `format`, or nothing when it failed (an unclosed quote).
std::optional<QByteArray> Convert(const QByteArray& file, const RecordFormat& format,
                                  std::size_t bufferSize) {
    try {
        return ConvertBytesToJson(file, format, bufferSize);
    } catch (const Failure& failure) {
        Check(format.quoted && failure.description().endsWith(QStringLiteral(": unclosed quote")),
              "only a quote left open fails");
        return std::nullopt;
    }
}

// Checks the JSON outputs of `file`, and returns them joined, for comparing them with their
// quoted reading.
QByteArray CheckJson(const QByteArray& file, const QString& delimiter, bool quoted, std::size_t bufferSize,
                     std::size_t whole, const std::optional<QStringList>& modelLines,
                     bool delimiterCanMatch) {
    const std::optional<QByteArray> json = Convert(file, {delimiter, OutputFormat::Json, quoted}, bufferSize);
    const std::optional<QByteArray> lines =
        Convert(file, {delimiter, OutputFormat::JsonLines, quoted}, whole);
    Check(json.has_value() == lines.has_value(), "both formats fail alike");
    if (!json)
        return {};
    Check(*json == Convert(file, {delimiter, OutputFormat::Json, quoted}, whole),
          "the buffer size changes nothing");

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*json, &error);
    Check(error.error == QJsonParseError::NoError && document.isArray(),
          "the JSON output parses as an array");
    const QJsonArray objects = document.array();
    QByteArray joined = objects.isEmpty() ? QByteArray("[]\n") : QByteArray("[\n");
    const QList<QByteArray> objectLines = lines->split('\n');
    Check(objectLines.size() == objects.size() + 1 && objectLines.back().isEmpty(),
          "JSON Lines holds one line per object");
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const QJsonDocument line = QJsonDocument::fromJson(objectLines[i], &error);
        Check(error.error == QJsonParseError::NoError && line.isObject() &&
                  line.object() == objects[i].toObject(),
              "each line of JSON Lines parses as the array's object");
        joined += objectLines[i] + (i + 1 < objects.size() ? ",\n" : "\n]\n");
    }
    Check(joined == *json, "the array is the lines joined");

    if (modelLines) {
        const QStringList keys = ModelFields(modelLines->front(), delimiter, delimiterCanMatch);
        const ModelNames names(keys);
        CheckKeyStore(keys, names);
        qsizetype object = 0;
        for (qsizetype i = 1; i < modelLines->size(); ++i) {
            const QStringList fields = ModelFields((*modelLines)[i], delimiter, delimiterCanMatch);
            if (fields.isEmpty())
                continue;
            Check(object < objects.size(), "one object per line that is not empty");
            // Walked rather than looked up: QJsonObject::value() misses some keys outside Latin-1.
            const QJsonObject members = objects[object++].toObject();
            QHash<QString, QString> values;
            for (auto member = members.begin(); member != members.end(); ++member)
                values.insert(member.key(), member.value().toString());
            Check(values.size() == fields.size(), "one member per field");
            for (qsizetype k = 0; k < fields.size(); ++k)
                Check(values.value(names.name(k), QStringLiteral("<none>")) == fields[k],
                      "each value is its field under its name");
        }
        Check(object == objects.size(), "no other objects");
    }
    return *json + *lines;
}

// Typed JSON holds the fields of the plain JSON, with those that the number grammar takes,
// true and false bare, and empty ones as null.
void CheckTyped(const QByteArray& file, const QString& delimiter, bool quoted, std::size_t small,
                std::size_t whole) {
    RecordFormat typed(delimiter, OutputFormat::Json, quoted);
    typed.types = typed.emptyNull = true;
    const std::optional<QByteArray> json = Convert(file, typed, small);
    Check(json == Convert(file, typed, whole), "the buffer size changes nothing for typed values");
    if (!json)
        return;
    const std::optional<QByteArray> plain = Convert(file, {delimiter, OutputFormat::Json, quoted}, whole);
    QJsonParseError error;
    const QJsonArray objects = QJsonDocument::fromJson(*json, &error).array();
    if (error.error == QJsonParseError::IllegalNumber)
        return; // a number beyond a double's range, such as 1e999, which the parser refuses
    Check(error.error == QJsonParseError::NoError, "typed JSON parses");
    if (json->contains("\xEF\xBB\xBF"))
        return; // QJsonDocument drops a U+FEFF that opens a string
    const QJsonArray plainObjects = QJsonDocument::fromJson(*plain).array();
    Check(objects.size() == plainObjects.size(), "typed JSON has the plain objects");
    static const QRegularExpression number(
        QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const QJsonObject members = objects[i].toObject();
        const QJsonObject plainMembers = plainObjects[i].toObject();
        Check(members.keys() == plainMembers.keys(), "typed JSON has the plain names");
        for (auto member = members.begin(), text = plainMembers.begin(); member != members.end();
             ++member, ++text) {
            const QString field = text.value().toString();
            const QJsonValue value = member.value();
            const bool bare = number.match(field).hasMatch() || field == u"true" || field == u"false";
            Check(value.isString() ? value.toString() == field && !bare && !field.isEmpty()
                  : value.isNull() ? field.isEmpty()
                  : value.isBool() ? field == (value.toBool() ? u"true" : u"false")
                                   : value.isDouble() && number.match(field).hasMatch(),
                  "a value is bare exactly when its field is a number, true, false or empty");
        }
    }
}

// A text without a mark read in a named multibyte encoding gives the same JSON whatever cuts
// its characters between reads, and JSON that parses.
void CheckNamedEncoding(const QByteArray& file, const QString& delimiter, const char* encoding,
                        std::size_t small, std::size_t whole) {
    RecordFormat format(delimiter, OutputFormat::JsonLines, false);
    format.encoding = encoding;
    const std::optional<QByteArray> lines = Convert(file, format, small);
    Check(lines == Convert(file, format, whole), "the buffer size changes nothing in a named encoding");
    for (const QByteArray& line : lines->split('\n')) {
        QJsonParseError error;
        QJsonDocument::fromJson(line, &error);
        Check(line.isEmpty() || error.error == QJsonParseError::NoError, "JSON from a named encoding parses");
    }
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
    // Buffers that take the whole input in one read. Buffers of the programs' own size (1 MiB)
    // would cost more to allocate, clear and free, under the sanitizers, than the input costs
    // to convert.
    const std::size_t whole = std::size_t(file.size()) + 1;

    TextEncoding encoding = TextEncoding::Ansi;
    const QString text = test::DecodedText(file, encoding, whole);
    Check(encoding == EncodingOfMark(file), "the mark decides the encoding");
    const QByteArray output = ConvertBytesToJson(file, delimiter, whole);

    const QByteArray mark = OutputByteOrderMark(encoding).toByteArray();
    const qsizetype unit = encoding == TextEncoding::Utf16 ? 2 : 1;
    const QByteArray open = test::EncodedText(u"{\r\n", encoding);
    const QByteArray close = test::EncodedText(u"}", encoding);
    Check(output.startsWith(mark + open), "the output starts with the mark and \"{\" CR LF");
    Check(output.endsWith(close) && output.size() >= mark.size() + open.size() + close.size(),
          "the output ends with \"}\"");
    Check((output.size() - mark.size()) % unit == 0, "the output is whole units");

    const QStringList modelLines = test::LinesOf(text);
    Check(CountUnits(QByteArrayView(output).sliced(mark.size()), test::EncodedText(u"\t{\r\n", encoding),
                     unit) == modelLines.size() - 1,
          "one object per data line");

    // Decoded UTF-8 holds no lone surrogate, so a delimiter with one cannot match in it.
    const bool delimiterCanMatch = encoding != TextEncoding::Utf8 || delimiter.isValidUtf16();
    const QByteArray expected =
        mark + test::EncodedText(ModelLayout(modelLines, delimiter, delimiterCanMatch), encoding);
    Check(output == expected, "the output is the layout of the model");

    // Buffers of 1 to 7 bytes cut a short input everywhere; a long one is cut at as many places,
    // at varied offsets, by buffers 61 times as large, at a small part of the cost per byte.
    const std::size_t small = (1 + std::size_t(data[0] >> 3) % 7) * (file.size() > 4096 ? 61 : 1);
    Check(ConvertBytesToJson(file, delimiter, small) == output,
          "the buffer size changes nothing in the layout");

    // The JSON outputs read a text without a mark as UTF-8 or the code page.
    const QString jsonText = encoding == TextEncoding::Ansi ? ModelUtf8OrCodePage(file) : text;
    const bool jsonCanMatch = encoding == TextEncoding::Utf16 || delimiter.isValidUtf16();
    // QJsonDocument drops a U+FEFF that opens a string, so such texts are only checked to parse.
    const std::optional<QStringList> model =
        jsonText.contains(QChar(0xFEFF)) ? std::nullopt : std::optional(test::LinesOf(jsonText));
    const QByteArray unquoted = CheckJson(file, delimiter, false, small, whole, model, jsonCanMatch);
    const QByteArray quoted = CheckJson(file, delimiter, true, small, whole, std::nullopt, jsonCanMatch);
    CheckTyped(file, delimiter, data[0] & 0x40, small, whole);
    CheckNamedEncoding(file, delimiter, data[0] & 0x40 ? "gb18030" : "shift_jis", small, whole);
    const std::optional<QByteArray> quotedLayout =
        Convert(file, {delimiter, OutputFormat::Layout, true}, small);
    Check(quotedLayout == Convert(file, {delimiter, OutputFormat::Layout, true}, whole),
          "the buffer size changes nothing for quoted fields");
    if (!text.contains(u'"')) {
        Check(quoted == unquoted, "quoted reading of a text without quotes changes nothing in JSON");
        Check(quotedLayout == output,
              "quoted reading of a text without quotes changes nothing in the layout");
    }
    return 0;
}
