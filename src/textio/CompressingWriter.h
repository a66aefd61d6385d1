// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Decompression.h"
#include "RawFile.h"

#include <memory>

namespace tessaline {

// Compresses what is written to it, gzip or zstd, at the level that the format's own program
// takes by default, and writes the compressed bytes to `out`. finish() ends the compressed stream;
// until then what `out` holds is not a whole stream. Failures of `out` pass on (Failure).
class CompressingWriter final : public BufferedWriter {
public:
    CompressingWriter(BufferedWriter& out, Compression compression, std::size_t bufferSize = kBufferSize);
    ~CompressingWriter() override;

    // Compresses what is buffered and ends the stream in `out` (which it does not flush).
    void finish();

    class Encoder;

protected:
    void sendBytes(const char* data, std::size_t size) override;

private:
    BufferedWriter& m_out;
    std::unique_ptr<Encoder> m_encoder;
};

} // namespace tessaline
