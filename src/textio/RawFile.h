#pragma once

#include <QByteArray>
#include <QString>

#include <cstring>
#include <memory>

namespace tessaline {

// Whole-file and buffered file access with the platform's own failure descriptions. Every
// function here throws Failure when the file system refuses.

// The whole content of the file at `path`, opened for reading only.
QByteArray ReadWholeFile(const QString& path);

// Up to `count` bytes from the start of the file, and the file's length in bytes.
QByteArray ReadFileHead(const QString& path, int count, qint64& fileSize);

// One output file, written through a buffer. The file is opened by the constructor (replaced or
// appended to), and what has been written is in the file after flush() and after close().
class OutputFile {
public:
    enum class Mode { Replace, Append };

    OutputFile(const QString& path, Mode mode);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Length of the file when it was opened (0 for a new or replaced file).
    qint64 initialSize() const noexcept { return m_initialSize; }

    void write(const char* data, std::size_t size) {
        if (size > kBufferSize - m_used) {
            flushAndWrite(data, size);
            return;
        }
        char* to = m_buffer.get() + m_used;
        m_used += size;
        // Most pieces are a field or a key: copied inline, with two overlapping fixed-size moves.
        if (size >= 8 && size <= 16) {
            std::memcpy(to, data, 8);
            std::memcpy(to + size - 8, data + size - 8, 8);
        } else if (size >= 4 && size < 8) {
            std::memcpy(to, data, 4);
            std::memcpy(to + size - 4, data + size - 4, 4);
        } else if (size != 0) { // an empty piece may come without data
            std::memcpy(to, data, size);
        }
    }
    void flush();
    void close();

private:
    void flushAndWrite(const char* data, std::size_t size);
    void writeAll(const char* data, std::size_t size);

    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

    int m_fd = -1;
    qint64 m_initialSize = 0;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
};

} // namespace tessaline
