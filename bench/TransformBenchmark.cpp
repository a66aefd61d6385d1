// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion on its own, on in-memory inputs made by CsvGenerator: the reader's decoding, and
// the whole streaming path (reader, splitter, writer) in every format, with and without quoted
// fields, through buffers of the programs' size into an output that keeps nothing.

#include "CsvGenerator.h"

#include "RawFile.h"
#include "RecordTransform.h"
#include "TextDecoder.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tessaline;

constexpr std::size_t kInputBytes = 32'000'000;

enum class Mark { None, Utf8, Utf16 };

// One generated input per (columns, mark), built on first use.
const QByteArray& Input(int columns, Mark mark) {
    static std::map<std::pair<int, Mark>, QByteArray> inputs;
    QByteArray& input = inputs[{columns, mark}];
    if (input.isEmpty()) {
        std::string csv;
        bench::CsvGenerator(columns, 42).appendFile(csv, kInputBytes);
        switch (mark) {
        case Mark::None:
            input = QByteArray::fromStdString(csv);
            break;
        case Mark::Utf8:
            input = QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(csv);
            break;
        case Mark::Utf16: {
            const QString text = QString::fromLatin1(csv.data(), qsizetype(csv.size()));
            input = QByteArray("\xFF\xFE") +
                    QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            break;
        }
        }
    }
    return input;
}

// Counts what it is given and keeps none of it, so that only the conversion is timed.
class DiscardingWriter final : public BufferedWriter {
protected:
    void sendBytes(const char*, std::size_t) override {}
};

void BM_Decode(benchmark::State& state) {
    const QByteArray& input = Input(int(state.range(0)), Mark(state.range(1)));
    std::vector<char16_t> units(DecodingReader::kDefaultBufferSize);
    for (auto _ : state) {
        MemorySource source(input);
        DecodingReader reader(source);
        std::size_t total = 0;
        if (reader.encoding() == TextEncoding::Utf16) {
            for (std::size_t n; (n = reader.read(units.data(), units.size())) > 0;)
                total += n;
        } else {
            char* bytes = reinterpret_cast<char*>(units.data());
            for (std::size_t n; (n = reader.read(bytes, units.size() * 2)) > 0;)
                total += n;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * input.size());
}

// As a program converts one input: the reader and the result with buffers of the default size.
void BM_Convert(benchmark::State& state) {
    const QByteArray& input = Input(int(state.range(0)), Mark(state.range(1)));
    const RecordFormat format(QStringLiteral(","), OutputFormat(state.range(2)), state.range(3) != 0);
    qint64 written = 0;
    for (auto _ : state) {
        MemorySource source(input);
        DecodingReader reader(source, UnmarkedTextOf(format));
        DiscardingWriter out;
        int step = 0;
        ConvertTextToJson(reader, format, out, step);
        out.flush();
        written = out.written();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * input.size());
    state.counters["output_ratio"] = double(written) / double(input.size());
}

constexpr Mark kMarks[] = {Mark::None, Mark::Utf8, Mark::Utf16};

void Inputs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"columns", "mark"});
    for (int columns : {12, 3})
        for (Mark mark : kMarks)
            b->Args({columns, int(mark)});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// format: 0 the layout, 1 JSON, 2 JSON Lines (OutputFormat); quoted: 1 reads fields the RFC 4180 way.
void Formats(benchmark::internal::Benchmark* b) {
    b->ArgNames({"columns", "mark", "format", "quoted"});
    for (int columns : {12, 3})
        for (Mark mark : kMarks)
            for (OutputFormat format : {OutputFormat::Layout, OutputFormat::Json, OutputFormat::JsonLines})
                for (int quoted : {0, 1})
                    b->Args({columns, int(mark), int(format), quoted});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_Decode)->Apply(Inputs);
BENCHMARK(BM_Convert)->Apply(Formats);

BENCHMARK_MAIN();
