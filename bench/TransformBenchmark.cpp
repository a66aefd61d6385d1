// SPDX-License-Identifier: GPL-3.0-or-later
// The transform on its own, on in-memory inputs made by CsvGenerator: reading (decoding and
// cutting lines), the transform into bytes, and the transform into a file.

#include "CsvGenerator.h"

#include "RecordTransform.h"
#include "TextReader.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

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

TextLines Decode(const QByteArray& input) {
    EncodingFlags flags;
    return DecodeTextFile(input, flags);
}

void BM_DecodeAndCountLines(benchmark::State& state) {
    const QByteArray& input = Input(int(state.range(0)), Mark(state.range(1)));
    for (auto _ : state) {
        const TextLines lines = Decode(input);
        benchmark::DoNotOptimize(lines.count());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * input.size());
}

void BM_ConvertLinesToJsonBytes(benchmark::State& state) {
    const QByteArray& input = Input(int(state.range(0)), Mark(state.range(1)));
    const TextLines lines = Decode(input);
    for (auto _ : state) {
        const QByteArray out = ConvertLinesToJsonBytes(lines, u",");
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * input.size());
}

void BM_ConvertLinesToJsonFile(benchmark::State& state) {
    const QByteArray& input = Input(int(state.range(0)), Mark(state.range(1)));
    const TextLines lines = Decode(input);
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("out.json"));
    for (auto _ : state) {
        int step = 0;
        ConvertLinesToJson(lines, u",", destination, step);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * input.size());
}

void Inputs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"columns", "mark"});
    for (int columns : {12, 3})
        for (Mark mark : {Mark::None, Mark::Utf8, Mark::Utf16})
            b->Args({columns, int(mark)});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_DecodeAndCountLines)->Apply(Inputs);
BENCHMARK(BM_ConvertLinesToJsonBytes)->Apply(Inputs);
BENCHMARK(BM_ConvertLinesToJsonFile)->Apply(Inputs);

BENCHMARK_MAIN();
