// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The decoders of each compressed format behind DecompressingSource.

#include "Decompression.h"

#include <QString>

#include <cstddef>
#include <memory>

namespace tessaline {

inline constexpr char kTruncatedStream[] = "unexpected end of compressed data";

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

// The decoder of `compression`, which is not Compression::None.
std::unique_ptr<DecompressingSource::Decoder> DecoderFor(Compression compression);

// Throws Failure "FORMAT: WHAT" for data that `compression` cannot decode.
[[noreturn]] void ThrowBadData(Compression compression, const char* what);
[[noreturn]] void ThrowBadData(Compression compression, const QString& what);

} // namespace tessaline
