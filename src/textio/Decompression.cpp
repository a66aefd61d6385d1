// SPDX-License-Identifier: GPL-3.0-or-later
#include "Decompression.h"

#include "Failure.h"
#include "StreamDecoders.h"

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
    m_decoder = DecoderFor(m_compression);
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
            ThrowBadData(m_compression,
                         inLeft == 0 && m_rawEnded ? kTruncatedStream : "compressed data is corrupt");
        }
    }
    return size - outLeft;
}

} // namespace tessaline
