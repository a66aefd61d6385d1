// SPDX-License-Identifier: GPL-3.0-or-later
// The record transform, and one row's way through it:
//
//   input bytes
//     │  DecodingReader (TextDecoder.h): the mark, then the text decoded into units, a chunk at a time
//     ▼
//   splitter: Splitter (Splitter.h), or QuotedSplitter (QuotedSplitter.h) for RFC 4180 fields
//     │  a row as events: beginRow, piece for each stretch of a field, nextField, endRow (a field
//     │  that came whole in one event with what ends it: FieldEvents.h)
//     ▼
//   HeaderThenRows (HeaderRecord.h): the first record's fields into the store of keys
//     │  (HeaderFields), every later record on as a row; with given or numbered keys, every record
//     ▼
//   writer: LayoutWriter (LayoutWriter.h) or JsonWriter (JsonWriter.h): the keys' text built once
//     │  from the store, then per row that text between the values
//     ▼
//   result file (ResultFile.h), or any BufferedWriter
//
// This file reads the chunks into a buffer, picks the splitter and the writer for the format, and
// feeds the chunks through them.
#include "RecordTransform.h"

#include "GivenKeys.h"
#include "HeaderRecord.h"
#include "JsonWriter.h"
#include "LayoutWriter.h"
#include "NamedEncoding.h"
#include "QuotedSplitter.h"
#include "Splitter.h"
#include "TextWriter.h"
#include "UnitBuffer.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tessaline {
namespace {

using namespace steps;

template <typename Unit>
std::size_t readUnits(DecodingReader& reader, Unit* out, std::size_t capacity, int& step) {
    const int current = std::exchange(step, kRead);
    const std::size_t n = reader.read(out, capacity);
    step = current;
    return n;
}

// Feeds `splitter` the `end` units at the start of `buffer`, then the rest of the text a chunk at
// a time.
template <typename Unit, typename Split>
void feedToEnd(DecodingReader& reader, Split& splitter, UnitBuffer<Unit>& buffer, std::size_t end, bool atEnd,
               int& step, std::size_t chunk,
               const std::function<void(std::basic_string_view<Unit>)>& beforeChunk = {},
               const std::function<void()>& afterChunk = {}) {
    std::size_t begin = 0;
    for (;;) {
        const std::basic_string_view<Unit> units(buffer.data() + begin, end - begin);
        if (beforeChunk)
            beforeChunk(units);
        begin += splitter.feed(units, atEnd);
        if (afterChunk)
            afterChunk();
        if (atEnd)
            return;
        // Left over: at most the start of a delimiter, or a quote whose meaning comes next.
        std::copy(buffer.data() + begin, buffer.data() + end, buffer.data());
        end -= begin;
        begin = 0;
        buffer.reserve(end + chunk);
        const std::size_t n = readUnits(reader, buffer.data() + end, chunk, step);
        atEnd = n == 0;
        end += n;
    }
}

// Streams the whole text through `splitter`, whose writer takes the first record as the header.
template <typename Unit, typename Split>
void streamRecords(DecodingReader& reader, Split& splitter, int& step, std::size_t chunk,
                   const std::function<void(std::basic_string_view<Unit>)>& beforeChunk = {},
                   const std::function<void()>& afterChunk = {}) {
    chunk = std::max<std::size_t>(chunk, 4);
    UnitBuffer<Unit> buffer(chunk);
    feedToEnd(reader, splitter, buffer, 0, false, step, chunk, beforeChunk, afterChunk);
}

// Feeds the text to the splitter of `format` with `rows` behind a HeaderThenRows, which takes
// the first record as the header unless `format` gives the keys.
template <typename Unit, typename Rows>
void splitRecords(DecodingReader& reader, const Delimiter<Unit>& delimiter, const RecordFormat& format,
                  Rows& rows, int& step, std::size_t chunk) {
    HeaderThenRows<Unit, Rows> records(rows);
    if (format.keySource != KeySource::FirstLine)
        records.giveHeader(GivenKeyUnits<Unit>(format, reader.encoding()));
    const auto stream = [&](auto& splitter) {
        if constexpr (requires { rows.beginChunk(std::basic_string_view<Unit>(), true); })
            streamRecords<Unit>(
                reader, splitter, step, chunk,
                [&](std::basic_string_view<Unit> units) {
                    bool inQuotes = false;
                    if constexpr (requires { splitter.inQuotedValue(); })
                        inQuotes = splitter.inQuotedValue();
                    rows.beginChunk(units, inQuotes);
                },
                [&] { rows.endChunk(); });
        else
            streamRecords<Unit>(reader, splitter, step, chunk);
    };
    if (format.quoted) {
        QuotedSplitter<Unit, HeaderThenRows<Unit, Rows>> splitter(
            delimiter.matches ? std::basic_string_view<Unit>(delimiter.units)
                              : std::basic_string_view<Unit>(),
            records);
        stream(splitter);
    } else {
        Splitter<Unit, HeaderThenRows<Unit, Rows>> splitter(delimiter, records, false);
        stream(splitter);
    }
}

// The layout: of the header line's fields, or of quoted, given or numbered keys.
template <typename Unit>
void streamLayout(DecodingReader& reader, const Delimiter<Unit>& delimiter, const RecordFormat& format,
                  BufferedWriter& out, int& step, std::size_t chunk) {
    LayoutWriter<Unit> writer(out, step, format.keySource == KeySource::Numbered);
    writer.begin();
    if (format.quoted || format.keySource != KeySource::FirstLine)
        step = kHeaderOnly;
    splitRecords(reader, delimiter, format, writer, step, chunk);
    writer.end();
}

template <typename Unit>
void streamJson(DecodingReader& reader, const Delimiter<Unit>& delimiter, const RecordFormat& format,
                BufferedWriter& out, int& step, std::size_t chunk) {
    step = kOpenBrace;
    const auto write = [&]<bool Typed>(std::bool_constant<Typed>) {
        JsonWriter<Unit, Typed> writer(out, format.output == OutputFormat::JsonLines, step,
                                       {kObjectOpen, kMember, kObjectClose, kCloseBrace},
                                       {format.types, format.emptyNull});
        splitRecords(reader, delimiter, format, writer, step, chunk);
        writer.end();
    };
    if (format.types || format.emptyNull)
        write(std::true_type());
    else
        write(std::false_type());
}

void writeMark(BufferedWriter& out, TextEncoding encoding) {
    out.write(OutputByteOrderMark(encoding));
}

// The output of `reader`'s text in `format`; `chunk` is the size of its reads in bytes.
void streamText(DecodingReader& reader, const RecordFormat& format, BufferedWriter& out, int& step,
                std::size_t chunk) {
    step = kOpenBrace;
    const bool wide = reader.encoding() == TextEncoding::Utf16;
    if (format.output != OutputFormat::Layout) {
        // Text without a mark must come as UTF-8 (UnmarkedTextOf()): the output is UTF-8.
        if (reader.encoding() == TextEncoding::Ansi)
            throw std::logic_error("JSON needs the input read as UTF-8 where it has no mark");
        if (wide)
            streamJson(reader, delimiterFor16(format.delimiter), format, out, step, chunk / 2);
        else
            streamJson(reader, delimiterFor(format.delimiter, reader.encoding()), format, out, step, chunk);
        return;
    }
    writeMark(out, reader.encoding());
    if (wide)
        streamLayout(reader, delimiterFor16(format.delimiter), format, out, step, chunk / 2);
    else
        streamLayout(reader, delimiterFor(format.delimiter, reader.encoding(), format.encoding), format, out,
                     step, chunk);
}

} // namespace

void ConvertTextToJson(DecodingReader& reader, const RecordFormat& format, BufferedWriter& out, int& step,
                       std::size_t bufferSize) {
    try {
        streamText(reader, format, out, step, bufferSize);
    } catch (const UnclosedQuote&) {
        // Found once the input ends, whatever was being written last: a fault of the reading.
        step = kRead;
        throw;
    }
}

QByteArray ConvertBytesToJson(QByteArrayView file, const RecordFormat& format, std::size_t bufferSize) {
    QByteArray bytes;
    {
        MemorySource source(file);
        DecodingReader reader(source, UnmarkedTextOf(format), bufferSize);
        ByteArrayWriter out(bytes, bufferSize);
        int step = 0;
        streamText(reader, format, out, step,
                   bufferSize * (reader.encoding() == TextEncoding::Utf16 ? 2 : 1));
    }
    return bytes;
}

} // namespace tessaline
