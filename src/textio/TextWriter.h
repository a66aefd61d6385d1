// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TextLines.h"
#include "TextReader.h"

#include <QString>
#include <QStringView>

namespace tessaline {

// The encoding of an output file follows its input: UTF-16 or UTF-32 in gives UTF-16LE out with
// the mark FF FE, UTF-8 with its mark gives UTF-8 with its mark, and everything else the 8-bit
// code page without a mark (a character that the page lacks is written as "?").
TextEncoding OutputEncoding(const EncodingFlags& flags);

// The mark that starts a new output file of `encoding` (empty for the 8-bit code page).
QByteArrayView OutputByteOrderMark(TextEncoding encoding);

QByteArray EncodeText(QStringView text, TextEncoding encoding);

// Writes `text` to the file at `path`: `mode` 1 or less replaces its content, 2 or more appends
// (a missing file is created either way). A file that starts empty gets its mark first. The file
// is closed again on return. Throws Failure when the file cannot be opened or written.
void WriteTextFile(QStringView text, const QString& path, int mode, const EncodingFlags& flags);

} // namespace tessaline
