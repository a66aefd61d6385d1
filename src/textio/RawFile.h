// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>

// Forces inlining on the hot path of the conversion, where the compiler's estimate of a large
// caller would otherwise leave small calls out of line.
#if defined(__GNUC__)
#define TESSALINE_INLINE [[gnu::always_inline]] inline
#else
#define TESSALINE_INLINE inline
#endif

namespace tessaline {

// File access with the platform's own failure descriptions. Every function here throws Failure
// when the file system refuses. Inputs are read only when they are regular files (links
// followed): a pipe, a device or a socket fails at once instead of blocking or never ending.

// Where the bytes of one input come from, a chunk at a time.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `size` bytes into `data`; returns how many, 0 only at the end. Throws Failure.
    virtual std::size_t read(char* data, std::size_t size) = 0;
};

// How far the reading of an input file has come, for a display on another thread.
struct ReadProgress {
    std::atomic<qint64> size{0};      // the file's length when it was opened
    std::atomic<qint64> bytesRead{0}; // what read() has handed out since
};

// A regular file opened for reading. The open itself never blocks, whatever the path names.
// With `progress`, the open stores the size there and every read adds what it read.
class InputFile final : public ByteSource {
public:
    explicit InputFile(const QString& path, ReadProgress* progress = nullptr);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    qint64 size() const noexcept { return m_size; }
    std::size_t read(char* data, std::size_t size) override;

private:
    int m_fd = -1;
    qint64 m_size = 0;
    ReadProgress* m_progress = nullptr;
};

// An open descriptor that this object does not own, such as standard input: any kind of file.
class DescriptorSource final : public ByteSource {
public:
    explicit DescriptorSource(int fd) : m_fd(fd) {}
    std::size_t read(char* data, std::size_t size) override;

private:
    int m_fd;
};

// Bytes in memory, handed out at most `chunk` bytes per read (so tests can cut them anywhere).
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(QByteArrayView bytes, std::size_t chunk = ~std::size_t{0})
        : m_bytes(bytes), m_chunk(chunk == 0 ? 1 : chunk) {}
    std::size_t read(char* data, std::size_t size) override;

private:
    QByteArrayView m_bytes;
    std::size_t m_chunk;
    qsizetype m_at = 0;
};

// Output through a buffer of fixed size: write() copies, and a full buffer goes to sendBytes().
// What a subclass does with the bytes (a file, standard output, memory) is its own business.
class BufferedWriter {
public:
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

    // A buffer of `bufferSize` bytes (at least 1); sendBuffer() must hand back one of that size.
    explicit BufferedWriter(std::size_t bufferSize = kBufferSize);
    virtual ~BufferedWriter() = default;
    BufferedWriter(const BufferedWriter&) = delete;
    BufferedWriter& operator=(const BufferedWriter&) = delete;

#if defined(__GNUC__)
    [[gnu::always_inline]]
#endif
    void
    write(const char* data, std::size_t size) {
        if (size > m_bufferSize - m_used) [[unlikely]] {
            flushAndWrite(data, size);
            return;
        }
        char* to = m_buffer.get() + m_used;
        m_used += size;
        // Most pieces are a field, a key or a joint: copied inline, with two overlapping moves of a
        // fixed size, rather than through a call.
        if (size > 16 && size <= 32) {
            std::memcpy(to, data, 16);
            std::memcpy(to + size - 16, data + size - 16, 16);
        } else if (size >= 8 && size <= 16) {
            std::memcpy(to, data, 8);
            std::memcpy(to + size - 8, data + size - 8, 8);
        } else if (size >= 4 && size < 8) {
            std::memcpy(to, data, 4);
            std::memcpy(to + size - 4, data + size - 4, 4);
        } else if (size != 0) { // an empty piece may come without data
            std::memcpy(to, data, size);
        }
    }
    void write(QByteArrayView bytes) {
        write(bytes.data(), std::size_t(bytes.size()));
    }

    // Takes back the last byte given to write(), which must have been given since the last
    // flush() (a write() of one byte or more always leaves its last byte in the buffer).
    TESSALINE_INLINE void dropLastByte() {
        if (m_used == 0) [[unlikely]]
            throw std::logic_error("no byte to take back: the buffer was handed on");
        --m_used;
    }

    // Hands the buffered bytes on. The buffer is emptied also when that fails.
    void flush();

    // Bytes given to write() so far.
    qint64 written() const noexcept {
        return m_sent + qint64(m_used);
    }

    std::size_t bufferSize() const noexcept {
        return m_bufferSize;
    }

protected:
    // Takes `size` bytes for good, or throws Failure.
    virtual void sendBytes(const char* data, std::size_t size) = 0;

    // Hands on a full buffer, and returns the buffer to go on with. By default the bytes are sent
    // at once and the same buffer comes back; a subclass may send them on another thread and
    // return another buffer meanwhile.
    virtual std::unique_ptr<char[]> sendBuffer(std::unique_ptr<char[]> buffer, std::size_t size) {
        sendBytes(buffer.get(), size);
        return buffer;
    }

private:
    void flushAndWrite(const char* data, std::size_t size);

    const std::size_t m_bufferSize;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    qint64 m_sent = 0;
};

// Output collected in memory.
class ByteArrayWriter final : public BufferedWriter {
public:
    explicit ByteArrayWriter(QByteArray& out, std::size_t bufferSize = kBufferSize)
        : BufferedWriter(bufferSize), m_out(out) {}
    ~ByteArrayWriter() override { flush(); }

protected:
    void sendBytes(const char* data, std::size_t size) override { m_out.append(data, qsizetype(size)); }

private:
    QByteArray& m_out;
};

// Opens `path` with the platform's open() and `flags`; returns the descriptor or -1 with errno.
int OpenPath(const QString& path, int flags, int permissions);

} // namespace tessaline
