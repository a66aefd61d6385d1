// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RawFile.h"
#include "TaskThread.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <memory>
#include <vector>

namespace tessaline {

// The compressed formats that inputs may come in, and results may be written in.
enum class Compression { None, Gzip, Zstd, Bzip2, Xz };

// The compression whose magic bytes `head` begins with: the first bytes of a stream, at least
// kMagicLength of them unless the stream is shorter. bzip2 is taken only with its block size digit
// and the magic of its first block (or of its end), so that a text beginning with "BZh" stays text.
Compression CompressionOfHead(QByteArrayView head);
inline constexpr std::size_t kMagicLength = 10;

// The end of the names of files in `compression`: ".gz", ".zst", ".bz2", ".xz"; empty for None.
QString CompressionSuffix(Compression compression);

// `name` without a compression suffix at its end (in any letter case) when a character that is
// not the suffix's dot comes before it: "data.csv.gz" gives "data.csv", ".gz" stays ".gz".
QStringView WithoutCompressionSuffix(QStringView name);

// The bytes of an input as they were before compression: the first bytes of `raw` are looked at
// for magic bytes (CompressionOfHead), and a compressed stream is decompressed as it is read,
// every member, frame or stream that follows the first included; any other input passes through
// unchanged. Memory is fixed: a buffer of compressed bytes, the decoder's own state and, with
// read-ahead, two buffers of `aheadSize` decompressed bytes.
//
// With an `aheadSize` (0: none), the decompressing runs on a thread of its own, a buffer ahead of
// what read() hands out, so that it overlaps with the caller's work as the two processes of a pipe
// would; the thread reads `raw`, so take it for sources whose reads do not wait on another
// process (a file).
//
// The constructor reads the first bytes. Corrupt or truncated data throws Failure naming the
// format and what is wrong ("gzip: unexpected end of compressed data"), from the read() that
// reaches it; failures of `raw` pass on.
class DecompressingSource final : public ByteSource {
public:
    explicit DecompressingSource(ByteSource& raw, std::size_t aheadSize = 0);
    ~DecompressingSource() override;
    DecompressingSource(const DecompressingSource&) = delete;
    DecompressingSource& operator=(const DecompressingSource&) = delete;

    Compression compression() const noexcept { return m_compression; }
    std::size_t read(char* data, std::size_t size) override;

    // A decoder of one format; what it consumes and produces moves the given pointers.
    class Decoder;

private:
    std::size_t passThrough(char* data, std::size_t size);
    std::size_t readAhead(char* data, std::size_t size);
    void decodeNext();
    std::size_t decode(char* data, std::size_t size);
    bool fill();

    ByteSource& m_raw;
    Compression m_compression = Compression::None;
    std::unique_ptr<Decoder> m_decoder;
    std::vector<char> m_in;
    std::size_t m_inBegin = 0;
    std::size_t m_inEnd = 0;
    bool m_rawEnded = false;
    bool m_streamEnded = false;

    // Read-ahead: `m_ahead` holds decompressed bytes from m_aheadBegin to m_aheadEnd while the
    // thread of `m_decoding` fills `m_spare` with `m_spareSize` of them.
    std::size_t m_aheadSize;
    std::unique_ptr<char[]> m_ahead;
    std::unique_ptr<char[]> m_spare;
    std::size_t m_aheadBegin = 0;
    std::size_t m_aheadEnd = 0;
    bool m_decodedAll = false;
    std::size_t m_spareSize = 0;
    // Last, so that its thread ends before the decoder and the buffers go.
    TaskThread m_decoding{[this] { m_spareSize = decode(m_spare.get(), m_aheadSize); }};
};

} // namespace tessaline
