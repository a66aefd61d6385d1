// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Decompression.h"
#include "ErrorReport.h"
#include "Paths.h"
#include "RawFile.h"
#include "RecordTransform.h"
#include "ResultFile.h"
#include "RunLedger.h"

#include <QString>
#include <QStringView>

#include <cstddef>

namespace tessaline {

// Where the output of one input goes.
struct OutputChoice {
    enum class Kind {
        Folder,      // into `folder`
        BesideInput, // into the input's own folder
        NameOnly,    // neither chosen: the bare output name, a path relative to the working folder
    };
    Kind kind = Kind::BesideInput;
    QString folder;
    QString extension = QStringLiteral(".json"); // of every result
    Compression compression = Compression::None; // of every result: None, Gzip or Zstd
};

// The buffers of one conversion: the reader's, the splitter's and the result's, `size` bytes each;
// with `writeBehind` the result has a second one, written on a thread while the first fills.
struct ConversionBuffers {
    std::size_t size = DecodingReader::kDefaultBufferSize;
    bool writeBehind = true;
};

// What all the conversions of a run that converts `jobs` files at once take for their buffers
// together, at most; and the smallest buffer, below which system calls would cost more than the
// conversion.
inline constexpr std::size_t kBufferBudget = std::size_t{48} << 20;
inline constexpr std::size_t kMinBufferSize = std::size_t{16} << 10;

// The buffers of each of `jobs` conversions at once: the full ones while kBufferBudget holds them
// all, else an equal share of it without write-behind (which buys nothing when the jobs
// already keep the processors busy), never below kMinBufferSize.
ConversionBuffers BuffersForJobs(int jobs);

// The extension of results in `output`: ".jsonl" for JSON Lines, ".json" otherwise.
QString ResultExtension(OutputFormat output);

// The destination of `input` for `choice`: the input's file name without a compression suffix
// (WithoutCompressionSuffix) and then without extension, then
// choice.extension, in the chosen folder, doubled separators collapsed. `step` follows the numbered
// statements (156 to 168) so that a failure reports where it happened.
QString DestinationPath(const QString& input, const OutputChoice& choice, QChar sep, int& step);
QString DestinationPath(const QString& input, const OutputChoice& choice, QChar sep = kNativeSeparator);

// Converts one input file end to end, as one pass of a conversion run: builds the destination
// (steps 156 to 168) and checks it against `ledger` (168), opens the input and reads its mark
// (170), then streams its output in `format` (172, then the transform's own steps 174 to 208, and
// 170 again when reading fails on the way), which replaces the destination whole or not at all. An
// input in a compressed format (DecompressingSource) is decompressed as it is read, and corrupt or
// truncated data fails at 170 like any other failed read; `progress` follows the compressed bytes.
// The result is compressed as choice.compression says. Every failure is reported through `proc` with its
// step, and ends this file with the destination as it was. `calls` is where the result's writes go (tests
// make them fail). `progress`, when given, follows the input's reading (InputFile).
void ConvertFile(ReportingProcedure& proc, const QString& input, const OutputChoice& choice,
                 const RecordFormat& format, RunLedger& ledger, QChar sep = kNativeSeparator,
                 ResultFileCalls& calls = SystemResultFileCalls(), const ConversionBuffers& buffers = {},
                 ReadProgress* progress = nullptr);

// Converts what `input` gives into `outputFd` (standard input to standard output), with the steps
// of ConvertFile() from 170 on: a compressed input is decompressed, and the output compressed as
// `compression` says. The writes go through `calls`, as a result file's do.
void ConvertStream(ReportingProcedure& proc, ByteSource& input, int outputFd, const RecordFormat& format,
                   const ConversionBuffers& buffers = {}, Compression compression = Compression::None,
                   ResultFileCalls& calls = SystemResultFileCalls());

} // namespace tessaline
