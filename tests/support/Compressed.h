// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Decompression.h"

#include <QByteArray>

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <stdexcept>

namespace tessaline::test {

// `plain` as one stream of `compression`, made by the format's own library at its usual level, so
// that what the program reads is not only what it writes itself.
inline QByteArray Compressed(Compression compression, const QByteArray& plain) {
    // Views the input as raw bytes for the C libraries; size is its length.
    const auto* in = reinterpret_cast<const unsigned char*>(plain.constData());
    const auto size = std::size_t(plain.size());
    QByteArray out;
    // Stays false unless the chosen library reports success, which is checked after the switch.
    bool done = false;
    switch (compression) {
    case Compression::Gzip: {
        z_stream z{};
        // windowBits 15+16 asks zlib for a gzip wrapper instead of a zlib header.
        deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the worst-case size, so one Z_FINISH call can end the stream with
        // Z_STREAM_END.
        out.resize(qsizetype(deflateBound(&z, uLong(size))));
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = uInt(size);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        done = deflate(&z, Z_FINISH) == Z_STREAM_END;
        // Shrinks the buffer to the bytes actually written.
        out.resize(qsizetype(z.total_out));
        deflateEnd(&z);
        break;
    }
    case Compression::Zstd: {
        out.resize(qsizetype(ZSTD_compressBound(size)));
        const std::size_t n =
            ZSTD_compress(out.data(), std::size_t(out.size()), in, size, ZSTD_CLEVEL_DEFAULT);
        done = !ZSTD_isError(n);
        // On error n is an error code, not a size, so out is emptied.
        out.resize(done ? qsizetype(n) : 0);
        break;
    }
    case Compression::Bzip2: {
        // Input plus 1% plus 600 bytes is bzip2's bound. n goes in as the capacity and comes back
        // as the length written.
        auto n = unsigned(size + size / 100 + 600);
        out.resize(qsizetype(n));
        // Block size 9, no verbosity, default work factor.
        done = BZ2_bzBuffToBuffCompress(out.data(), &n, const_cast<char*>(plain.constData()), unsigned(size),
                                        9, 0, 0) == BZ_OK;
        out.resize(qsizetype(n));
        break;
    }
    case Compression::Xz: {
        out.resize(qsizetype(lzma_stream_buffer_bound(size)));
        // Output position, starting at 0; the encoder advances it to the compressed length.
        std::size_t n = 0;
        done = lzma_easy_buffer_encode(LZMA_PRESET_DEFAULT, LZMA_CHECK_CRC64, nullptr, in, size,
                                       reinterpret_cast<uint8_t*>(out.data()), &n,
                                       std::size_t(out.size())) == LZMA_OK;
        out.resize(qsizetype(n));
        break;
    }
    case Compression::None:
        // The input is returned unchanged, skipping the success check.
        return plain;
    }
    if (!done)
        throw std::runtime_error("compressing a test input failed");
    return out;
}

// Every compressed format that inputs may come in.
inline constexpr Compression kInputCompressions[] = {Compression::Gzip, Compression::Zstd, Compression::Bzip2,
                                                     Compression::Xz};

} // namespace tessaline::test
