// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RawFile.h"
#include "TextDecoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <concepts>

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
// end) leaves a non-empty line whole. Quotes mean nothing (unless `quoted` is asked for); keys and
// values are copied as they are. A header-only input writes nothing between the braces.
//
// The output is encoded as the input was read (TextWriter.h), its mark first. `step` follows the
// numbered statements of the transform (174 the first write … 208 the last, 170 while the input
// is being read), so that a failure reports where it happened.
//
// Memory: the input streams through buffers of fixed size; only the header is held whole, once,
// as its fields and their lengths (HeaderFields in HeaderRecord.h).
//
// Two other outputs, for the command line: standard JSON and JSON Lines (JsonWriter.h), always
// UTF-8 without a mark. They read a text without a mark as UTF-8 where it is well-formed and as
// the 8-bit code page elsewhere (UnmarkedText::Utf8OrCodePage), so that the delimiter matches
// the characters that come out. With `quoted`, fields are read the RFC 4180 way in every
// output (QuotedSplitter.h); a quote left open fails the input with "line N: unclosed quote",
// at the step of the read (170). JSON holds the names made of the header's fields, escaped (JsonKeys.h).

enum class OutputFormat { Layout, Json, JsonLines };

// Where the keys come from: the first line (the header), or else `keys` (Given) or none but the
// column numbers (Numbered), and then the first line is a record like every other. Given keys
// stand for a header record of those fields in every format. Numbered keys are those of an empty
// header in JSON; the layout, which leaves a field beyond the keys without one, keys every field
// by its column number, counted from 1, too. The layout writes given keys in the output's
// encoding, in the 8-bit code page with "?" for a character that it lacks (as TextWriter.h does).
enum class KeySource { FirstLine, Given, Numbered };

// How records are read and written.
struct RecordFormat {
    QString delimiter;
    OutputFormat output = OutputFormat::Layout;
    bool quoted = false;
    KeySource keySource = KeySource::FirstLine;
    QStringList keys; // with KeySource::Given
    // JSON only: numbers, true and false written bare (BareValue.h), and an empty field as null.
    bool types = false;
    bool emptyNull = false;
    // The encoding of a text without a mark, by its iconv name (NamedEncoding.h); empty for the
    // default reading. JSON reads it into UTF-8; the layout keeps its bytes and matches the
    // delimiter and writes given keys in it.
    QByteArray encoding;

    RecordFormat() = default;
    // The layout with `delimiter`, as the window converts.
    template <typename Text>
    requires std::constructible_from<QStringView, const Text&> RecordFormat(const Text& delimiterText)
        : delimiter(QStringView(delimiterText).toString()) {}
    RecordFormat(QString delimiterText, OutputFormat outputFormat, bool quotedFields)
        : delimiter(std::move(delimiterText)), output(outputFormat), quoted(quotedFields) {}
};

// How the reader of an input in `format` must read a text without a mark.
inline UnmarkedReading UnmarkedTextOf(const RecordFormat& format) {
    if (format.output == OutputFormat::Layout)
        return UnmarkedText::Bytes;
    return {UnmarkedText::Utf8OrCodePage, format.encoding};
}

// Streams the output of the text that `reader` decodes into `out` (not flushed). The reader
// reads a text without a mark as UnmarkedTextOf(format) says; its text is split in a buffer of
// `bufferSize` bytes (the reader's own size, so that it reads straight into it). Throws Failure
// when reading or writing fails, or a quote is left open.
void ConvertTextToJson(DecodingReader& reader, const RecordFormat& format, BufferedWriter& out, int& step,
                       std::size_t bufferSize = DecodingReader::kDefaultBufferSize);

// The output of a whole input file's bytes (mark included), read and written through buffers of
// `bufferSize` bytes.
QByteArray ConvertBytesToJson(QByteArrayView file, const RecordFormat& format,
                              std::size_t bufferSize = DecodingReader::kDefaultBufferSize);

} // namespace tessaline
