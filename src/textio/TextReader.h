// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TextDecoder.h"
#include "TextLines.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace tessaline {

// What the latest read found at the start of its file. `UnicodeFlag`: a UTF-16 or UTF-32 mark;
// `Utf8Flag`: the UTF-8 mark. One instance is the module state of whoever reads and writes.
struct EncodingFlags {
    bool UnicodeFlag = false;
    bool Utf8Flag = false;
};

// Sets both flags for a text that begins with `mark`.
void SetEncodingFlags(ByteOrderMark mark, EncodingFlags& flags);

// Reads the file's first bytes; sets flags.Utf8Flag and returns what UnicodeFlag should be.
// Throws Failure when the file cannot be opened or read; then Utf8Flag is false.
bool DetectByteOrderMark(const QString& path, EncodingFlags& flags);

// Reads the whole file at `path` into lines, decoding it as its mark says (TextDecoder.h), and
// sets both flags. Throws Failure when the file cannot be read; then Utf8Flag is false and
// UnicodeFlag is unchanged. For small files and tests: a conversion streams its input instead.
TextLines ReadTextLines(const QString& path, EncodingFlags& flags);

// The decoding half of ReadTextLines, on a file's bytes (a mark included).
TextLines DecodeTextFile(QByteArray bytes, EncodingFlags& flags);

// The file read in the mode that flags.UnicodeFlag names: UTF-16 or UTF-32 after their mark,
// otherwise the 8-bit code page.
TextLines ReadLinesPlain(const QString& path, const EncodingFlags& flags);

// The whole file decoded as UTF-8, a leading mark dropped, malformed bytes replaced.
TextLines ReadLinesUtf8(const QString& path);

// A text cut into lines at CR LF, lone LF and lone CR, as TextLines walks them.
QStringList SplitIntoLines(QStringView text);

} // namespace tessaline
