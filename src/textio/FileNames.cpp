// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileNames.h"

#include "Utf8.h"

#include <algorithm>

namespace tessaline {
namespace {

// Bytes that form no valid UTF-8 sequence become 0xDC00 plus the byte, a lone low surrogate: byte
// FF becomes U+DCFF. EncodeFileName turns only U+DC80 to U+DCFF back into bytes.
constexpr char16_t kEscapedByteBase = 0xDC00;

// The lead byte keeps the bits below its length marker, `0x7F >> length`. For C3 A9: (C3 & 1F) =
// 3, shifted left by 6 gives C0, and OR (A9 & 3F) = 29 gives E9.
char32_t decodeSequence(const unsigned char* bytes, int length) {
    if (length == 1)
        return bytes[0];
    char32_t code = bytes[0] & (0x7F >> length);
    for (int k = 1; k < length; ++k)
        code = (code << 6) | (bytes[k] & 0x3F);
    return code;
}

void appendUtf8(QByteArray& out, char32_t code) {
    char bytes[4];
    out.append(bytes, EncodeUtf8(code, bytes));
}

bool isEscapedByte(char16_t unit) {
    return unit >= kEscapedByteBase + 0x80 && unit <= kEscapedByteBase + 0xFF;
}

// Characters that a shell takes literally anywhere in a word; "#" and "~" only after its start.
bool isShellLiteral(char16_t c, bool first) {
    // Every unit from A0 hex on counts as literal, which covers all non-ASCII characters beyond
    // the C1 controls.
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c >= 0xA0)
        return true;
    if (c == u'#' || c == u'~')
        return !first;
    return QStringView(u"%+,-./:@]_{}").contains(QChar(c));
}

// Control characters (C0, DEL, C1) and anything that is not a whole character.
bool isUnprintable(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || QChar::isSurrogate(c);
}

void appendEscape(QString& out, char16_t c) {
    static constexpr struct {
        char16_t c;
        char letter;
    } kNamed[] = {{u'\a', 'a'}, {u'\b', 'b'}, {u'\t', 't'}, {u'\n', 'n'},
                  {u'\v', 'v'}, {u'\f', 'f'}, {u'\r', 'r'}};
    for (const auto& named : kNamed) {
        if (named.c == c) {
            out += u'\\';
            out += QLatin1Char(named.letter);
            return;
        }
    }
    // Any other unprintable character is written as octal escapes of its bytes in the file name
    // encoding. U+001B gives \033, and the escaped byte U+DCFF gives \377.
    for (const char byte : EncodeFileName(QStringView(&c, 1))) {
        const auto b = static_cast<unsigned char>(byte);
        out += u'\\';
        // Three octal digits, highest first: FF gives 3, 7, 7.
        out += QLatin1Char(char('0' + (b >> 6)));
        out += QLatin1Char(char('0' + ((b >> 3) & 7)));
        out += QLatin1Char(char('0' + (b & 7)));
    }
}

} // namespace

QString DecodeFileName(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    // The result can never have more UTF-16 units than there are bytes, so `size` is enough for
    // the reserve below.
    if (std::all_of(data, data + size, [](unsigned char b) { return b < 0x80; }))
        return QString::fromLatin1(bytes); // most names: ASCII, the same in every reading
    QString name;
    name.reserve(size);
    for (qsizetype i = 0; i < size;) {
        const int length = ReadUtf8Sequence(data + i, std::size_t(size - i)).length;
        // With no valid sequence at `i`, only that one byte is escaped, and the scan resumes at
        // the next byte.
        if (length == 0) {
            name += QChar(char16_t(kEscapedByteBase + data[i]));
            ++i;
            continue;
        }
        const char32_t code = decodeSequence(data + i, length);
        // Codes above U+FFFF are stored as a surrogate pair.
        if (QChar::requiresSurrogates(code)) {
            name += QChar(QChar::highSurrogate(code));
            name += QChar(QChar::lowSurrogate(code));
        } else {
            name += QChar(char16_t(code));
        }
        i += length;
    }
    return name;
}

QByteArray EncodeFileName(QStringView name) {
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return name.toLatin1();
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // Escaped units give back their original byte, so decoding a name and then encoding it
        // returns the same bytes.
        if (isEscapedByte(unit)) {
            bytes.append(char(unit - kEscapedByteBase));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, name[i + 1].unicode()));
            ++i;
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString QuotedName(QStringView name) {
    // An empty name is never literal, so it comes out as ''.
    bool literal = !name.isEmpty();
    bool unprintable = false;
    bool doubleQuotable = true; // nothing that double quotes would expand
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // A surrogate pair is a character from U+10000 on, which the checks below would take as
        // literal anyway.
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        if (pair) {
            ++i;
            continue;
        }
        literal = literal && isShellLiteral(c, i == 0) && !isUnprintable(c);
        unprintable = unprintable || isUnprintable(c);
        doubleQuotable = doubleQuotable && !QStringView(u"\"$`\\!").contains(QChar(c));
    }
    if (literal)
        return name.toString();
    // Double quotes are chosen only for a name that holds a single quote and nothing to expand or
    // escape, so it's gives "it's".
    if (!unprintable && doubleQuotable && name.contains(u'\''))
        return u'"' + name.toString() + u'"';

    // A run of unprintable characters closes the quotes and opens $'…'; what follows reopens them.
    QString out = QStringLiteral("'");
    // Tracks whether output is inside $'…'. For example, a, newline, b gives 'a'$'\n''b'.
    bool inEscapes = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        if (!pair && isUnprintable(c)) {
            if (!inEscapes)
                out += QStringLiteral("'$'");
            inEscapes = true;
            appendEscape(out, c);
            continue;
        }
        if (inEscapes)
            out += QStringLiteral("''");
        inEscapes = false;
        // A single quote closes the quoting, adds an escaped quote and reopens the quoting.
        if (c == u'\'')
            out += QStringLiteral("'\\''");
        else
            out += QChar(c);
        // The low half of a pair is copied together with its high half.
        if (pair)
            out += name[++i];
    }
    out += u'\'';
    return out;
}

} // namespace tessaline
