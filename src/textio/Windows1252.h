// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tessaline {

// The 8-bit code page, on every platform: Windows-1252, with the five bytes that it leaves
// unassigned (81, 8D, 8F, 90, 9D) read as the C1 control characters of the same number. Every
// byte therefore decodes to one character and encodes back to the same byte.

char16_t Windows1252ToUnicode(unsigned char byte) noexcept;

// The byte for `ch`, or -1 when the code page has no such character.
int UnicodeToWindows1252(char16_t ch) noexcept;

QString DecodeWindows1252(QByteArrayView bytes);

// Characters that the code page lacks become "?" (as the 8-bit writer does).
QByteArray EncodeWindows1252(QStringView text);

// True when every character of `text` exists in the code page; the bytes go to `out`.
bool EncodeWindows1252Exactly(QStringView text, QByteArray& out);

} // namespace tessaline
