#pragma once

#include "TextLines.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tessaline {

// The record transform. The first line is the header, whose fields are the keys; every further
// line becomes one object pairing the keys with its fields, in this line-oriented layout:
//
//   {                                  "{" CR LF
//   \t{                                TAB "{" CR LF, per data line
//   \t"key" : "value", \r\n            one line per field; ", " after every field but the
//   \t"key" : "value"\r\n              row's last; a field beyond the keys has no TAB and no key
//   \t}                                TAB "}" CR LF
//   }                                  "}" and nothing after it
//
// A line is split at every occurrence of the delimiter, matched whole, left to right, without
// overlap; empty pieces are fields, an empty line has no fields, and an empty delimiter (or one
// that the input's encoding cannot hold) leaves a non-empty line whole. Quotes mean nothing;
// keys and values are copied as they are. A header-only input writes nothing between the braces.
//
// The output is encoded as the input was read (TextWriter.h). `step` follows the numbered
// statements of the transform (174 the first write … 208 the last), so that a failure reports
// where it happened.

// Writes the output of `lines` to `destination`, replacing it. Throws Failure when the
// destination cannot be opened or written; what was written before stays in the file.
void ConvertLinesToJson(const TextLines& lines, QStringView delimiter, const QString& destination, int& step);

// The same output, mark included, as bytes.
QByteArray ConvertLinesToJsonBytes(const TextLines& lines, QStringView delimiter);

} // namespace tessaline
