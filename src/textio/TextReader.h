#pragma once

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

// The encodings that a mark at the start of a file names.
enum class ByteOrderMark { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// Looks at the first bytes (`head`, at most four) of a file of `fileSize` bytes.
ByteOrderMark DetectByteOrderMark(QByteArrayView head, qint64 fileSize);
int ByteOrderMarkLength(ByteOrderMark mark);

// Reads the file's first bytes; sets flags.Utf8Flag and returns what UnicodeFlag should be.
// Throws Failure when the file cannot be opened or read; then Utf8Flag is false.
bool DetectByteOrderMark(const QString& path, EncodingFlags& flags);

// Reads the file at `path` into lines, decoding it as its mark says, and sets both flags. Throws
// Failure when the file cannot be read; then Utf8Flag is false and UnicodeFlag is unchanged.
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
