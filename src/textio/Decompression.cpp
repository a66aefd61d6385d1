// SPDX-License-Identifier: GPL-3.0-or-later
#include "Decompression.h"

#include "Failure.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tessaline {
namespace {

// Compressed bytes are read this many at a time: enough to keep system calls rare, little
// beside the decoders' own state.
constexpr std::size_t kInputChunk = std::size_t{128} << 10;

constexpr char kTruncated[] = "unexpected end of compressed data";

struct Magic {
    Compression compression;
    std::string_view bytes;
    std::size_t digitAt = std::string_view::npos; // a block size digit, 1 to 9, stands here
};

constexpr Magic kMagics[] = {
    {Compression::Gzip, std::string_view("\x1f\x8b", 2)},
    {Compression::Zstd, std::string_view("\x28\xb5\x2f\xfd", 4)},
    {Compression::Xz, std::string_view("\xfd"
                                       "7zXZ\0",
                                       6)},
    // A first block, or the end of an empty stream.
    {Compression::Bzip2, std::string_view("BZh1\x31\x41\x59\x26\x53\x59", 10), 3},
    {Compression::Bzip2, std::string_view("BZh1\x17\x72\x45\x38\x50\x90", 10), 3},
};

// True when the first bytes of `head` agree with `magic`, as far as both go.
bool agrees(const Magic& magic, QByteArrayView head) {
    const std::size_t n = std::min(magic.bytes.size(), std::size_t(head.size()));
    for (std::size_t i = 0; i < n; ++i) {
        const char c = head[qsizetype(i)];
        if (i == magic.digitAt ? c < '1' || c > '9' : c != magic.bytes[i])
            return false;
    }
    return true;
}

// True while `head` is too short to tell whether it begins with some magic.
bool undecided(QByteArrayView head) {
    return std::any_of(std::begin(kMagics), std::end(kMagics), [&](const Magic& magic) {
        return std::size_t(head.size()) < magic.bytes.size() && agrees(magic, head);
    });
}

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

[[noreturn]] void throwBadData(Compression compression, const QString& what) {
    throw Failure(QStringLiteral("%1: %2").arg(QLatin1String(formatName(compression)), what));
}

[[noreturn]] void throwBadData(Compression compression, const char* what) {
    throwBadData(compression, QString::fromUtf8(what));
}

// The libraries count in unsigned int.
unsigned int clampedToUInt(std::size_t size) {
    return unsigned(std::min<std::size_t>(size, UINT_MAX));
}

} // namespace

class DecompressingSource::Decoder {
public:
    virtual ~Decoder() = default;
    // Decodes from [in, in + inLeft) into [out, out + outLeft), moving both on; `last` when no
    // input follows what is given. Returns true at the end of a stream (a gzip member, a zstd
    // frame, a bzip2 stream; all of an xz input). Throws Failure for corrupt data.
    virtual bool decode(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft,
                        bool last) = 0;
    // Gets ready for a further stream after the one that ended.
    virtual void restart() = 0;
};

namespace {

class GzipDecoder final : public DecompressingSource::Decoder {
public:
    GzipDecoder() {
        // 16: the gzip wrapper, with its header and its check.
        if (inflateInit2(&m_z, 15 + 16) != Z_OK)
            throwBadData(Compression::Gzip, zError(Z_MEM_ERROR));
    }
    ~GzipDecoder() override { inflateEnd(&m_z); }

    bool decode(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft, bool) override {
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        m_z.avail_in = clampedToUInt(inLeft);
        m_z.next_out = reinterpret_cast<Bytef*>(out);
        m_z.avail_out = clampedToUInt(outLeft);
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
            throwBadData(Compression::Gzip, m_z.msg ? m_z.msg : zError(result));
        }
    }
    void restart() override { inflateReset(&m_z); }

private:
    z_stream m_z{};
};

class ZstdDecoder final : public DecompressingSource::Decoder {
public:
    ZstdDecoder() : m_stream(ZSTD_createDStream()) {
        if (!m_stream)
            throwBadData(Compression::Zstd, "cannot allocate memory");
    }
    ~ZstdDecoder() override { ZSTD_freeDStream(m_stream); }

    bool decode(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft, bool) override {
        ZSTD_inBuffer input{in, inLeft, 0};
        ZSTD_outBuffer output{out, outLeft, 0};
        const std::size_t result = ZSTD_decompressStream(m_stream, &output, &input);
        if (ZSTD_isError(result))
            throwBadData(Compression::Zstd, ZSTD_getErrorName(result));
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
            throwBadData(Compression::Bzip2, describe(result));
        }
    }
    void restart() override {
        BZ2_bzDecompressEnd(&m_bz);
        start();
    }

private:
    void start() {
        m_bz = {};
        if (const int result = BZ2_bzDecompressInit(&m_bz, 0, 0); result != BZ_OK)
            throwBadData(Compression::Bzip2, describe(result));
    }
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

class XzDecoder final : public DecompressingSource::Decoder {
public:
    XzDecoder() { start(); }
    ~XzDecoder() override { lzma_end(&m_lzma); }

    bool decode(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft, bool last) override {
        m_lzma.next_in = reinterpret_cast<const uint8_t*>(in);
        m_lzma.avail_in = inLeft;
        m_lzma.next_out = reinterpret_cast<uint8_t*>(out);
        m_lzma.avail_out = outLeft;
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
            throwBadData(Compression::Xz, describe(result));
        }
    }
    void restart() override {
        lzma_end(&m_lzma);
        start();
    }

private:
    void start() {
        m_lzma = LZMA_STREAM_INIT;
        // Streams one after another decode as one, as xz itself reads them; like xz, no limit on
        // the memory that a stream's dictionary asks for.
        if (const lzma_ret result = lzma_stream_decoder(&m_lzma, UINT64_MAX, LZMA_CONCATENATED);
            result != LZMA_OK)
            throwBadData(Compression::Xz, describe(result));
    }
    static const char* describe(lzma_ret result) {
        switch (result) {
        case LZMA_BUF_ERROR:
            return kTruncated;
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

std::unique_ptr<DecompressingSource::Decoder> decoderFor(Compression compression) {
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

} // namespace

Compression CompressionOfHead(QByteArrayView head) {
    for (const Magic& magic : kMagics) {
        if (std::size_t(head.size()) >= magic.bytes.size() && agrees(magic, head))
            return magic.compression;
    }
    return Compression::None;
}

QString CompressionSuffix(Compression compression) {
    switch (compression) {
    case Compression::Gzip:
        return QStringLiteral(".gz");
    case Compression::Zstd:
        return QStringLiteral(".zst");
    case Compression::Bzip2:
        return QStringLiteral(".bz2");
    case Compression::Xz:
        return QStringLiteral(".xz");
    case Compression::None:
        break;
    }
    return {};
}

QStringView WithoutCompressionSuffix(QStringView name) {
    for (const Compression compression :
         {Compression::Gzip, Compression::Zstd, Compression::Bzip2, Compression::Xz}) {
        const QString suffix = CompressionSuffix(compression);
        if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive))
            return name.chopped(suffix.size());
    }
    return name;
}

DecompressingSource::DecompressingSource(ByteSource& raw, std::size_t aheadSize)
    : m_raw(raw), m_in(kMagicLength), m_aheadSize(aheadSize) {
    while (m_inEnd < kMagicLength && undecided(QByteArrayView(m_in.data(), qsizetype(m_inEnd)))) {
        const std::size_t n = m_raw.read(m_in.data() + m_inEnd, kMagicLength - m_inEnd);
        if (n == 0) {
            m_rawEnded = true;
            break;
        }
        m_inEnd += n;
    }
    m_compression = CompressionOfHead(QByteArrayView(m_in.data(), qsizetype(m_inEnd)));
    m_decoder = decoderFor(m_compression);
    if (!m_decoder)
        return;
    m_in.resize(kInputChunk);
    if (m_aheadSize > 0) {
        m_ahead = std::make_unique_for_overwrite<char[]>(m_aheadSize);
        m_spare = std::make_unique_for_overwrite<char[]>(m_aheadSize);
        decodeNext();
    }
}

DecompressingSource::~DecompressingSource() = default;

std::size_t DecompressingSource::passThrough(char* data, std::size_t size) {
    // The bytes looked at first, then the rest straight from the source.
    if (m_inBegin < m_inEnd) {
        const std::size_t n = std::min(size, m_inEnd - m_inBegin);
        std::memcpy(data, m_in.data() + m_inBegin, n);
        m_inBegin += n;
        return n;
    }
    // A terminal would be read again after its end of input.
    return m_rawEnded ? 0 : m_raw.read(data, size);
}

bool DecompressingSource::fill() {
    m_inBegin = 0;
    m_inEnd = m_raw.read(m_in.data(), m_in.size());
    m_rawEnded = m_inEnd == 0;
    return !m_rawEnded;
}

std::size_t DecompressingSource::read(char* data, std::size_t size) {
    if (!m_decoder)
        return passThrough(data, size);
    return m_aheadSize > 0 ? readAhead(data, size) : decode(data, size);
}

void DecompressingSource::decodeNext() {
    m_decoding.start();
}

std::size_t DecompressingSource::readAhead(char* data, std::size_t size) {
    if (m_aheadBegin == m_aheadEnd) {
        if (m_decodedAll)
            return 0;
        // Rethrows the failure that the decompressing ran into, once the bytes before it are read.
        m_decoding.finish();
        const std::size_t n = m_spareSize;
        std::swap(m_ahead, m_spare);
        m_aheadBegin = 0;
        m_aheadEnd = n;
        m_decodedAll = n == 0;
        if (m_decodedAll)
            return 0;
        decodeNext();
    }
    const std::size_t n = std::min(size, m_aheadEnd - m_aheadBegin);
    std::memcpy(data, m_ahead.get() + m_aheadBegin, n);
    m_aheadBegin += n;
    return n;
}

std::size_t DecompressingSource::decode(char* data, std::size_t size) {
    char* out = data;
    std::size_t outLeft = size;
    while (outLeft > 0) {
        if (m_inBegin == m_inEnd && !m_rawEnded)
            fill();
        if (m_streamEnded) {
            // Anything after the end of a stream is the next one.
            if (m_inBegin == m_inEnd)
                break;
            m_decoder->restart();
            m_streamEnded = false;
        }
        const char* in = m_in.data() + m_inBegin;
        std::size_t inLeft = m_inEnd - m_inBegin;
        const std::size_t inBefore = inLeft;
        const std::size_t outBefore = outLeft;
        m_streamEnded = m_decoder->decode(in, inLeft, out, outLeft, m_rawEnded);
        m_inBegin = m_inEnd - inLeft;
        // An xz input ends without progress once it is told that no input follows.
        if (inLeft == inBefore && outLeft == outBefore && (!m_streamEnded || inLeft > 0)) {
            // Stuck: no input left to give, or input that the decoder will not take.
            throwBadData(m_compression,
                         inLeft == 0 && m_rawEnded ? kTruncated : "compressed data is corrupt");
        }
    }
    return size - outLeft;
}

} // namespace tessaline
