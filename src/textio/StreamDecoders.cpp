// SPDX-License-Identifier: GPL-3.0-or-later
#include "StreamDecoders.h"

#include "Failure.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tessaline {
namespace {

// Gives the format's name for the "FORMAT: WHAT" messages that ThrowBadData builds. None has no
// name here, because DecoderFor builds no decoder for it.
const char* formatName(Compression compression) {
    switch (compression) {
    case Compression::Gzip:
        return "gzip";
    case Compression::Zstd:
        return "zstd";
    case Compression::Bzip2:
        return "bzip2";
    case Compression::Xz:
        return "xz";
    case Compression::None:
        break;
    }
    return "";
}

// The libraries count in unsigned int.
unsigned int clampedToUInt(std::size_t size) {
    // zlib and libbz2 take sizes as unsigned int. For example, with 5 GiB left, the library is
    // given UINT_MAX bytes. The pointers then move only by what it used, and the rest stays in
    // inLeft for the caller's next call.
    return unsigned(std::min<std::size_t>(size, UINT_MAX));
}

// Wraps zlib inflate around one z_stream that lives as long as the decoder. decode returns true at
// the end of each gzip member, and restart makes the same stream ready for a member that follows.
class GzipDecoder final : public DecompressingSource::Decoder {
public:
    GzipDecoder() {
        // 16: the gzip wrapper, with its header and its check.
        if (inflateInit2(&m_z, 15 + 16) != Z_OK)
            ThrowBadData(Compression::Gzip, zError(Z_MEM_ERROR));
    }
    ~GzipDecoder() override { inflateEnd(&m_z); }

    bool decode(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft, bool) override {
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        m_z.avail_in = clampedToUInt(inLeft);
        m_z.next_out = reinterpret_cast<Bytef*>(out);
        m_z.avail_out = clampedToUInt(outLeft);
        // The sizes given are kept so that the pointers and counts can move by what zlib used. For
        // example, if 100 bytes go in and avail_in ends at 30, then in advances 70 and inLeft
        // drops by 70.
        const unsigned int inGiven = m_z.avail_in;
        const unsigned int outGiven = m_z.avail_out;
        const int result = inflate(&m_z, Z_NO_FLUSH);
        in += inGiven - m_z.avail_in;
        inLeft -= inGiven - m_z.avail_in;
        out += outGiven - m_z.avail_out;
        outLeft -= outGiven - m_z.avail_out;
        switch (result) {
        case Z_STREAM_END:
            return true;
        case Z_OK:
        case Z_BUF_ERROR: // no progress possible: the caller knows why
            return false;
        default:
            // zlib sets msg for corrupt data. When it has none, the result code's generic text is
            // used.
            ThrowBadData(Compression::Gzip, m_z.msg ? m_z.msg : zError(result));
        }
    }
    // inflateReset keeps the state that is already allocated and clears it for the next member
    // after Z_STREAM_END.
    void restart() override { inflateReset(&m_z); }

private:
    z_stream m_z{};
};

// One zstd stream is reused across all frames.
class ZstdDecoder final : public DecompressingSource::Decoder {
public:
    ZstdDecoder() : m_stream(ZSTD_createDStream()) {
        if (!m_stream)
            ThrowBadData(Compression::Zstd, "cannot allocate memory");
    }
    ~ZstdDecoder() override { ZSTD_freeDStream(m_stream); }

    bool decode(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft, bool) override {
        ZSTD_inBuffer input{in, inLeft, 0};
        ZSTD_outBuffer output{out, outLeft, 0};
        // Errors come back inside the size_t result, so ZSTD_isError must be checked before the
        // result is read as a count. The buffers' pos fields start at 0, so after the call they
        // hold the number of bytes used and written.
        const std::size_t result = ZSTD_decompressStream(m_stream, &output, &input);
        if (ZSTD_isError(result))
            ThrowBadData(Compression::Zstd, ZSTD_getErrorName(result));
        in += input.pos;
        inLeft -= input.pos;
        out += output.pos;
        outLeft -= output.pos;
        return result == 0; // a frame decoded and flushed whole
    }
    void restart() override {} // the next frame starts by itself

private:
    ZSTD_DStream* m_stream;
};

// libbz2 is given no reset here. restart ends the stream and initialises it again through start().
class Bzip2Decoder final : public DecompressingSource::Decoder {
public:
    Bzip2Decoder() { start(); }
    ~Bzip2Decoder() override { BZ2_bzDecompressEnd(&m_bz); }

    bool decode(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft, bool) override {
        m_bz.next_in = const_cast<char*>(in);
        m_bz.avail_in = clampedToUInt(inLeft);
        m_bz.next_out = out;
        m_bz.avail_out = clampedToUInt(outLeft);
        const unsigned int inGiven = m_bz.avail_in;
        const unsigned int outGiven = m_bz.avail_out;
        const int result = BZ2_bzDecompress(&m_bz);
        in += inGiven - m_bz.avail_in;
        inLeft -= inGiven - m_bz.avail_in;
        out += outGiven - m_bz.avail_out;
        outLeft -= outGiven - m_bz.avail_out;
        switch (result) {
        case BZ_STREAM_END:
            return true;
        case BZ_OK:
            return false;
        default:
            ThrowBadData(Compression::Bzip2, describe(result));
        }
    }
    void restart() override {
        BZ2_bzDecompressEnd(&m_bz);
        start();
    }

private:
    void start() {
        // Zeroing clears bzalloc, bzfree and opaque, so libbz2 uses its default allocator. The 0
        // and 0 that follow are verbosity off and the normal (not small-memory) algorithm.
        m_bz = {};
        if (const int result = BZ2_bzDecompressInit(&m_bz, 0, 0); result != BZ_OK)
            ThrowBadData(Compression::Bzip2, describe(result));
    }
    // Turns a libbz2 result code into the message after "bzip2: ". A code that is not listed shows
    // its number.
    static QString describe(int result) {
        switch (result) {
        case BZ_DATA_ERROR:
            return QStringLiteral("data integrity (CRC) error in data");
        case BZ_DATA_ERROR_MAGIC:
            return QStringLiteral("not bzip2 data");
        case BZ_MEM_ERROR:
            return QStringLiteral("cannot allocate memory");
        default:
            return QStringLiteral("library error %1").arg(result);
        }
    }

    bz_stream m_bz{};
};

// liblzma counts in size_t, so this decoder needs no clamping.
class XzDecoder final : public DecompressingSource::Decoder {
public:
    XzDecoder() { start(); }
    ~XzDecoder() override { lzma_end(&m_lzma); }

    bool decode(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft, bool last) override {
        m_lzma.next_in = reinterpret_cast<const uint8_t*>(in);
        m_lzma.avail_in = inLeft;
        m_lzma.next_out = reinterpret_cast<uint8_t*>(out);
        m_lzma.avail_out = outLeft;
        // `last` selects LZMA_FINISH. With LZMA_CONCATENATED, only LZMA_FINISH tells the decoder
        // that no further stream follows, so true is returned once, at the end of all the input
        // rather than at each stream. Input that stops mid-stream under LZMA_FINISH yields
        // LZMA_BUF_ERROR, which describe reports as a truncated stream.
        const lzma_ret result = lzma_code(&m_lzma, last ? LZMA_FINISH : LZMA_RUN);
        in += inLeft - m_lzma.avail_in;
        inLeft = m_lzma.avail_in;
        out += outLeft - m_lzma.avail_out;
        outLeft = m_lzma.avail_out;
        switch (result) {
        case LZMA_STREAM_END:
            return true;
        case LZMA_OK:
            return false;
        default:
            ThrowBadData(Compression::Xz, describe(result));
        }
    }
    void restart() override {
        lzma_end(&m_lzma);
        start();
    }

private:
    void start() {
        // LZMA_STREAM_INIT is required before lzma_stream_decoder, and after lzma_end it clears
        // the freed stream for reuse.
        m_lzma = LZMA_STREAM_INIT;
        // Streams one after another decode as one, as xz itself reads them; like xz, no limit on
        // the memory that a stream's dictionary asks for.
        if (const lzma_ret result = lzma_stream_decoder(&m_lzma, UINT64_MAX, LZMA_CONCATENATED);
            result != LZMA_OK)
            ThrowBadData(Compression::Xz, describe(result));
    }
    static const char* describe(lzma_ret result) {
        switch (result) {
        case LZMA_BUF_ERROR:
            return kTruncatedStream;
        case LZMA_DATA_ERROR:
            return "compressed data is corrupt";
        case LZMA_FORMAT_ERROR:
            return "file format not recognized";
        case LZMA_OPTIONS_ERROR:
            return "unsupported options";
        case LZMA_MEM_ERROR:
            return "cannot allocate memory";
        case LZMA_MEMLIMIT_ERROR:
            return "memory usage limit reached";
        default:
            return "internal error";
        }
    }

    lzma_stream m_lzma = LZMA_STREAM_INIT;
};

} // namespace

// Builds "FORMAT: WHAT". For example, Xz with LZMA_DATA_ERROR throws "xz: compressed data is
// corrupt".
void ThrowBadData(Compression compression, const QString& what) {
    throw Failure(QStringLiteral("%1: %2").arg(QLatin1String(formatName(compression)), what));
}

void ThrowBadData(Compression compression, const char* what) {
    ThrowBadData(compression, QString::fromUtf8(what));
}

// For Compression::None it returns nullptr, not a decoder.
std::unique_ptr<DecompressingSource::Decoder> DecoderFor(Compression compression) {
    switch (compression) {
    case Compression::Gzip:
        return std::make_unique<GzipDecoder>();
    case Compression::Zstd:
        return std::make_unique<ZstdDecoder>();
    case Compression::Bzip2:
        return std::make_unique<Bzip2Decoder>();
    case Compression::Xz:
        return std::make_unique<XzDecoder>();
    case Compression::None:
        break;
    }
    return nullptr;
}

} // namespace tessaline
