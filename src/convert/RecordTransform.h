#pragma once

#include "RawFile.h"
#include "TextDecoder.h"
#include "TextLines.h"

#include <QByteArray>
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
// A line ends at CR LF, a lone LF or a lone CR; a terminator at the very end adds no line, and an
// empty text is one empty line. A line is split at every occurrence of the delimiter, matched
// whole, left to right, without overlap; empty pieces are fields, an empty line has no fields,
// and an empty delimiter (or one that the input's encoding cannot hold, or one holding a line
// end) leaves a non-empty line whole. Quotes mean nothing; keys and values are copied as they
// are. A header-only input writes nothing between the braces.
//
// The output is encoded as the input was read (TextWriter.h), its mark first. `step` follows the
// numbered statements of the transform (174 the first write … 208 the last, 170 while the input
// is being read), so that a failure reports where it happened.
//
// Memory: the input streams through buffers of fixed size; only the header line is held whole,
// once, as the text that it is.

// Streams the output of the text that `reader` decodes into `out` (not flushed). Throws Failure
// when reading or writing fails.
void ConvertTextToJson(DecodingReader& reader, QStringView delimiter, BufferedWriter& out, int& step);

// The output of a whole input file's bytes (mark included), read through buffers of
// `bufferSize` bytes.
QByteArray ConvertBytesToJson(QByteArrayView file, QStringView delimiter,
                              std::size_t bufferSize = DecodingReader::kDefaultBufferSize);

// The output of lines already decoded, as bytes, mark included.
QByteArray ConvertLinesToJsonBytes(const TextLines& lines, QStringView delimiter);

// Writes the output of `lines` to `destination`, which it replaces whole or not at all
// (ResultFile.h). Throws Failure when the destination cannot be written.
void ConvertLinesToJson(const TextLines& lines, QStringView delimiter, const QString& destination, int& step);

} // namespace tessaline
