#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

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
        if (size > m_buffer.capacity() - m_buffer.size())
            flushAndWrite(data, size);
        else
            m_buffer.insert(m_buffer.end(), data, data + size);
    }
    void flush();
    void close();

private:
    void flushAndWrite(const char* data, std::size_t size);
    void writeAll(const char* data, std::size_t size);

    int m_fd = -1;
    qint64 m_initialSize = 0;
    std::vector<char> m_buffer;
};

} // namespace tessaline
