#include "RawFile.h"

#include "Failure.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#define TESSALINE_OPEN(path, flags, perm)                                                                    \
    ::_wopen(reinterpret_cast<const wchar_t*>((path).utf16()), (flags) | _O_BINARY, (perm))
#define TESSALINE_READ ::_read
#define TESSALINE_WRITE ::_write
#define TESSALINE_CLOSE ::_close
#define TESSALINE_FSTAT ::_fstat64
using StatBuffer = struct _stat64;
#else
#include <unistd.h>
#define TESSALINE_OPEN(path, flags, perm)                                                                    \
    ::open(EncodeFileName(path).constData(), (flags) | O_CLOEXEC, (perm))
#define TESSALINE_READ ::read
#define TESSALINE_WRITE ::write
#define TESSALINE_CLOSE ::close
#define TESSALINE_FSTAT ::fstat
using StatBuffer = struct stat;
#include "FileNames.h"
#endif

namespace tessaline {

void ThrowSystemFailure(int err) {
    throw Failure(QString::fromLocal8Bit(std::strerror(err)));
}

namespace {

class ReadHandle {
public:
    explicit ReadHandle(const QString& path) {
        // An empty name would otherwise be an error of the open call's own making.
        if (path.isEmpty())
            ThrowSystemFailure(ENOENT);
        m_fd = TESSALINE_OPEN(path, O_RDONLY, 0);
        if (m_fd < 0)
            ThrowSystemFailure(errno);
    }
    ~ReadHandle() { TESSALINE_CLOSE(m_fd); }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;

    qint64 size() const {
        StatBuffer st{};
        if (TESSALINE_FSTAT(m_fd, &st) != 0)
            ThrowSystemFailure(errno);
        return static_cast<qint64>(st.st_size);
    }

    // Reads until `size` bytes are in or the file ends; returns the number read.
    qint64 read(char* data, qint64 size) {
        qint64 done = 0;
        while (done < size) {
            const auto chunk = static_cast<unsigned>(std::min<qint64>(size - done, 1 << 30));
            const auto n = TESSALINE_READ(m_fd, data + done, chunk);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ThrowSystemFailure(errno);
            }
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }

private:
    int m_fd = -1;
};

} // namespace

QByteArray ReadWholeFile(const QString& path) {
    ReadHandle file(path);
    QByteArray bytes;
    qint64 expected = file.size();
    bytes.resize(expected);
    qint64 got = file.read(bytes.data(), expected);
    bytes.resize(got);
    // The file may have grown since its size was taken, or report no size (a pipe): read on.
    char chunk[65536];
    for (qint64 n; (n = file.read(chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, n);
    return bytes;
}

QByteArray ReadFileHead(const QString& path, int count, qint64& fileSize) {
    ReadHandle file(path);
    fileSize = file.size();
    QByteArray head(count, '\0');
    head.resize(file.read(head.data(), count));
    return head;
}

OutputFile::OutputFile(const QString& path, Mode mode) {
    if (path.isEmpty())
        ThrowSystemFailure(ENOENT);
    const int flags = O_WRONLY | O_CREAT | (mode == Mode::Replace ? O_TRUNC : O_APPEND);
    m_fd = TESSALINE_OPEN(path, flags, 0666);
    if (m_fd < 0)
        ThrowSystemFailure(errno);
    if (mode == Mode::Append) {
        StatBuffer st{};
        if (TESSALINE_FSTAT(m_fd, &st) == 0)
            m_initialSize = static_cast<qint64>(st.st_size);
    }
    m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
}

OutputFile::~OutputFile() {
    if (m_fd >= 0) {
        // Best effort: a caller that wants to hear about a failed write calls close().
        try {
            flush();
        } catch (const Failure&) {
        }
        TESSALINE_CLOSE(m_fd);
    }
}

void OutputFile::flush() {
    // The buffer is dropped also when the write fails, so it is not tried again on destruction.
    const std::size_t used = std::exchange(m_used, 0);
    if (used > 0)
        writeAll(m_buffer.get(), used);
}

void OutputFile::close() {
    if (m_fd < 0)
        return;
    flush();
    const int fd = m_fd;
    m_fd = -1;
    if (TESSALINE_CLOSE(fd) != 0)
        ThrowSystemFailure(errno);
}

void OutputFile::flushAndWrite(const char* data, std::size_t size) {
    flush();
    if (size >= kBufferSize) {
        writeAll(data, size);
    } else {
        std::memcpy(m_buffer.get(), data, size);
        m_used = size;
    }
}

void OutputFile::writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
        const auto n = TESSALINE_WRITE(m_fd, data, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowSystemFailure(errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace tessaline
