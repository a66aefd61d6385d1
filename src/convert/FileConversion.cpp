// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileConversion.h"

#include "CompressingWriter.h"
#include "RecordTransform.h"

#include <algorithm>
#include <optional>

namespace tessaline {

ConversionBuffers BuffersForJobs(int jobs) {
    const std::size_t share = kBufferBudget / std::size_t(std::max(jobs, 1));
    const ConversionBuffers full;
    if (share >= 4 * full.size)
        return full;
    // Whole pages, so that each buffer takes no more than it uses.
    constexpr std::size_t kPage = 4096;
    return {std::clamp(share / 3 / kPage * kPage, kMinBufferSize, full.size), false};
}

QString ResultExtension(OutputFormat output) {
    return output == OutputFormat::JsonLines ? QStringLiteral(".jsonl") : QStringLiteral(".json");
}

QString DestinationPath(const QString& input, const OutputChoice& choice, QChar sep, int& step) {
    step = 156;
    const QString fileName = GetFileName(input, sep);
    step = 158;
    const QString outputName = RemoveExtension(WithoutCompressionSuffix(fileName)) + choice.extension;
    QString destination;
    switch (choice.kind) {
    case OutputChoice::Kind::Folder:
        step = 162;
        destination = choice.folder + sep + outputName;
        break;
    case OutputChoice::Kind::BesideInput:
        step = 166;
        // An input named without a folder lies in the working folder; its folder part is empty,
        // and a separator before the name would point at the root instead.
        destination = GetFolderPart(input, sep);
        destination = destination.isEmpty() ? outputName : destination + sep + outputName;
        break;
    case OutputChoice::Kind::NameOnly:
        step = 160;
        destination = outputName;
        break;
    }
    step = 168;
    return CollapseDoubleBackslashes(destination, sep);
}

QString DestinationPath(const QString& input, const OutputChoice& choice, QChar sep) {
    int step = 0;
    return DestinationPath(input, choice, sep, step);
}

namespace {

// The transform's output into `out`, through a compressor when `compression` asks for one.
void convertInto(DecodingReader& reader, const RecordFormat& format, BufferedWriter& out,
                 Compression compression, int& step, std::size_t bufferSize) {
    if (compression == Compression::None)
        return ConvertTextToJson(reader, format, out, step, bufferSize);
    CompressingWriter compressed(out, compression, bufferSize);
    ConvertTextToJson(reader, format, compressed, step, bufferSize);
    compressed.finish();
}

} // namespace

void ConvertFile(ReportingProcedure& proc, const QString& input, const OutputChoice& choice,
                 const RecordFormat& format, RunLedger& ledger, QChar sep, ResultFileCalls& calls,
                 const ConversionBuffers& buffers, ReadProgress* progress) {
    QString destination;
    if (!proc.step(156, [&] { destination = DestinationPath(input, choice, sep, proc.currentStepRef()); }))
        return;
    bool claimed = false;
    if (!proc.step(168, [&] { claimed = ledger.claim(destination, input); }))
        return;
    // Nothing written: a later input may have the destination.
    const auto releaseUnwritten = [&] {
        if (claimed)
            ledger.release(destination);
    };

    // A failed open leaves nothing to read, so nothing is written for this input.
    std::optional<InputFile> file;
    std::optional<DecompressingSource> source;
    std::optional<DecodingReader> reader;
    proc.step(170, [&] {
        file.emplace(input, progress);
        // Read-ahead takes another buffer's worth, which the budget has room for when the result
        // writes behind.
        source.emplace(*file, buffers.writeBehind ? buffers.size / 2 : 0);
        reader.emplace(*source, UnmarkedTextOf(format), buffers.size);
    });
    if (!reader)
        return releaseUnwritten();
    const bool written = proc.step(172, [&] {
        proc.at(174);
        ResultFile result(destination, calls, buffers.size, buffers.writeBehind);
        convertInto(*reader, format, result, choice.compression, proc.currentStepRef(), buffers.size);
        result.commit();
    });
    if (!written)
        releaseUnwritten();
}

void ConvertStream(ReportingProcedure& proc, ByteSource& input, int outputFd, const RecordFormat& format,
                   const ConversionBuffers& buffers, Compression compression, ResultFileCalls& calls) {
    std::optional<DecompressingSource> source;
    std::optional<DecodingReader> reader;
    proc.step(170, [&] {
        source.emplace(input);
        reader.emplace(*source, UnmarkedTextOf(format), buffers.size);
    });
    if (!reader)
        return;
    proc.step(172, [&] {
        proc.at(174);
        DescriptorWriter out(outputFd, buffers.size, calls);
        convertInto(*reader, format, out, compression, proc.currentStepRef(), buffers.size);
        out.flush();
    });
}

} // namespace tessaline
