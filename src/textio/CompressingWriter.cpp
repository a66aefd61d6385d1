// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompressingWriter.h"

#include "Failure.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>

namespace tessaline {

// Abstract base of the two stream encoders. Each one owns its compressor's state and a 64 KiB
// scratch buffer, through which every compressed byte passes on its way to `out`.
class CompressingWriter::Encoder {
public:
    virtual ~Encoder() = default;
    // Compresses `size` bytes into `out`; with `end`, also ends the stream.
    virtual void encode(const char* data, std::size_t size, bool end, BufferedWriter& out) = 0;

protected:
    // Compressed bytes on their way to `out`.
    static constexpr std::size_t kScratchSize = std::size_t{64} << 10;
    // Left uninitialised: only the bytes that a compressor has just written into it are ever
    // passed to `out`.
    std::unique_ptr<char[]> m_scratch = std::make_unique_for_overwrite<char[]>(kScratchSize);
};

namespace {

class GzipEncoder final : public CompressingWriter::Encoder {
public:
    GzipEncoder() {
        // 16: the gzip wrapper; memory level 8 as gzip itself takes it.
        if (deflateInit2(&m_z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Failure(QStringLiteral("gzip: %1").arg(QLatin1String(zError(Z_MEM_ERROR))));
    }
    ~GzipEncoder() override { deflateEnd(&m_z); }

    // Without `end`, output that the compressor is still holding may stay inside it until a later
    // call or the final one.
    void encode(const char* data, std::size_t size, bool end, BufferedWriter& out) override {
        do {
            // deflate counts its input in an `unsigned`, so the data goes in slices of at most 1
            // GiB. For example, 3 GiB takes three passes of the outer loop.
            const std::size_t given = std::min<std::size_t>(size, std::size_t{1} << 30);
            // Z_FINISH is given only with the last slice, so the stream ends after all of the data
            // and not after the first GiB.
            const bool finishing = end && given == size;
            m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
            m_z.avail_in = unsigned(given);
            int result = Z_OK;
            // Without finishing, this loop repeats while deflate filled the whole scratch buffer,
            // since more output may be pending. When finishing, it repeats until deflate reports
            // Z_STREAM_END.
            do {
                m_z.next_out = reinterpret_cast<Bytef*>(m_scratch.get());
                m_z.avail_out = unsigned(kScratchSize);
                result = deflate(&m_z, finishing ? Z_FINISH : Z_NO_FLUSH);
                if (result == Z_STREAM_ERROR)
                    throw Failure(QStringLiteral("gzip: %1").arg(QLatin1String(zError(result))));
                // Passes on only what this call produced: the scratch size less the space that
                // deflate left unused.
                out.write(m_scratch.get(), kScratchSize - m_z.avail_out);
            } while (finishing ? result != Z_STREAM_END : m_z.avail_out == 0);
            data += given;
            size -= given;
        } while (size > 0);
    }

private:
    z_stream m_z{};
};

class ZstdEncoder final : public CompressingWriter::Encoder {
public:
    // A context that cannot be allocated throws before any parameter is set.
    ZstdEncoder() : m_context(ZSTD_createCCtx()) {
        if (!m_context)
            throw Failure(QStringLiteral("zstd: cannot allocate memory"));
        // As the zstd program writes by default: its level, a checksum of the content.
        ZSTD_CCtx_setParameter(m_context, ZSTD_c_compressionLevel, ZSTD_CLEVEL_DEFAULT);
        ZSTD_CCtx_setParameter(m_context, ZSTD_c_checksumFlag, 1);
    }
    ~ZstdEncoder() override { ZSTD_freeCCtx(m_context); }

    void encode(const char* data, std::size_t size, bool end, BufferedWriter& out) override {
        // zstd advances input.pos as it consumes bytes, across every pass of the loop below.
        ZSTD_inBuffer input{data, size, 0};
        for (;;) {
            ZSTD_outBuffer output{m_scratch.get(), kScratchSize, 0};
            const std::size_t result =
                ZSTD_compressStream2(m_context, &output, &input, end ? ZSTD_e_end : ZSTD_e_continue);
            if (ZSTD_isError(result))
                throw Failure(QStringLiteral("zstd: %1").arg(QLatin1String(ZSTD_getErrorName(result))));
            out.write(m_scratch.get(), output.pos);
            // With ZSTD_e_end a result of 0 means the frame is complete and fully written out.
            // Otherwise the loop stops once all the input has been taken, even if output remains
            // buffered in the context.
            if (end ? result == 0 : input.pos == input.size)
                return;
        }
    }

private:
    ZSTD_CCtx* m_context;
};

// Only gzip and zstd can be written; any other compression throws here.
std::unique_ptr<CompressingWriter::Encoder> encoderFor(Compression compression) {
    switch (compression) {
    case Compression::Gzip:
        return std::make_unique<GzipEncoder>();
    case Compression::Zstd:
        return std::make_unique<ZstdEncoder>();
    default:
        throw Failure(QStringLiteral("results are compressed with gzip or zstd only"));
    }
}

} // namespace

// The encoder is built here, so an unsupported compression fails at construction, before any byte
// reaches `out`.
CompressingWriter::CompressingWriter(BufferedWriter& out, Compression compression, std::size_t bufferSize)
    : BufferedWriter(bufferSize), m_out(out), m_encoder(encoderFor(compression)) {}

CompressingWriter::~CompressingWriter() = default;

void CompressingWriter::sendBytes(const char* data, std::size_t size) {
    m_encoder->encode(data, size, false, m_out);
}

// Flushing first sends the still-buffered bytes into the stream before its end; the call that
// follows gives no input and only writes the stream's end.
void CompressingWriter::finish() {
    flush();
    m_encoder->encode(nullptr, 0, true, m_out);
}

} // namespace tessaline
