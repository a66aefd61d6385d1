// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tessaline {

// File names as the file system keeps them: bytes, mostly but not always UTF-8. Every byte
// sequence decodes to a text and encodes back to the same bytes, so any existing file can be
// named, listed and opened. Valid UTF-8 decodes as such (a leading U+FEFF included); each byte of
// a sequence that is not valid UTF-8 becomes the lone surrogate U+DC00 + byte (U+DC80 to U+DCFF),
// which no valid UTF-8 yields.
QString DecodeFileName(QByteArrayView bytes);

// The bytes of `name`: U+DC80 to U+DCFF give back their byte, everything else is UTF-8. Other
// lone surrogates, which no decoded name holds, are written in UTF-8's three-byte form.
QByteArray EncodeFileName(QStringView name);

// `name` as `ls` quotes it for a shell: unchanged when a shell takes every character literally;
// otherwise in quotes, with control characters and bytes that are not UTF-8 written as $'\n' or
// $'\377', so that a name never moves the cursor or breaks a line.
QString QuotedName(QStringView name);

} // namespace tessaline
