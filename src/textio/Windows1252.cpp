// SPDX-License-Identifier: GPL-3.0-or-later
#include "Windows1252.h"

#include <array>

namespace tessaline {
namespace {

// Bytes 80 to 9F; the rest of the page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// Only bytes 80 through 9F go through the table, indexed from 0x80, so byte 0x80 gives its first
// entry. Every other byte is its own code point.
char16_t Windows1252ToUnicode(unsigned char byte) noexcept {
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

int UnicodeToWindows1252(char16_t ch) noexcept {
    // ASCII and A0 through FF map to themselves. Anything else is found by a linear search of the
    // 32 table entries, where entry i gives byte 0x80 + i. A character found nowhere, a lone
    // surrogate included, gives -1.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == ch)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

QString DecodeWindows1252(QByteArrayView bytes) {
    // One byte decodes to exactly one QChar, so the text is sized to the byte count and filled in
    // place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(Windows1252ToUnicode(static_cast<unsigned char>(bytes[i])));
    return text;
}

bool EncodeWindows1252Exactly(QStringView text, QByteArray& out) {
    out.clear();
    out.reserve(text.size());
    // Stays true until the first character the page lacks. Every character is still written, with
    // "?" standing in for a missing one.
    bool exact = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        const int byte = UnicodeToWindows1252(ch);
        if (byte >= 0) {
            out.append(static_cast<char>(byte));
            continue;
        }
        exact = false;
        out.append('?');
        // A character outside the basic plane is one character, so one "?".
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return exact;
}

QByteArray EncodeWindows1252(QStringView text) {
    QByteArray out;
    // The exactness result is dropped; only the bytes are returned.
    EncodeWindows1252Exactly(text, out);
    return out;
}

} // namespace tessaline
