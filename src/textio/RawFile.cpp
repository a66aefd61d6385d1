// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawFile.h"

#include "Failure.h"
#include "FileNames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaline {

void ThrowSystemFailure(int err) {
    throw Failure(QString::fromLocal8Bit(std::strerror(err)));
}

int OpenPath(const QString& path, int flags, int permissions) {
    return ::open(EncodeFileName(path).constData(), flags | O_CLOEXEC, permissions);
}

namespace {

// What to call a file that is not a regular one, in the words of `ls -l` and file(1).
QString kindOfFile(unsigned mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("Is a named pipe, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("Is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("Is a socket, not a regular file");
    return QStringLiteral("Not a regular file");
}

std::size_t readSome(int fd, char* data, std::size_t size) {
    for (;;) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
        const auto n = ::read(fd, data, chunk);
        if (n >= 0)
            return std::size_t(n);
        if (errno != EINTR)
            ThrowSystemFailure(errno);
    }
}

} // namespace

InputFile::InputFile(const QString& path, ReadProgress* progress) : m_progress(progress) {
    // An empty name would otherwise be an error of the open call's own making.
    if (path.isEmpty())
        ThrowSystemFailure(ENOENT);
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    m_fd = OpenPath(path, O_RDONLY | O_NONBLOCK, 0);
    if (m_fd < 0)
        ThrowSystemFailure(errno);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        const int err = errno;
        ::close(m_fd);
        ThrowSystemFailure(err);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        ThrowSystemFailure(EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(m_fd);
        throw Failure(kindOfFile(unsigned(st.st_mode)));
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_size = static_cast<qint64>(st.st_size);
    if (m_progress)
        m_progress->size.store(m_size, std::memory_order_relaxed);
}

InputFile::~InputFile() {
    ::close(m_fd);
}

std::size_t InputFile::read(char* data, std::size_t size) {
    const std::size_t n = readSome(m_fd, data, size);
    if (m_progress)
        m_progress->bytesRead.fetch_add(qint64(n), std::memory_order_relaxed);
    return n;
}

std::size_t DescriptorSource::read(char* data, std::size_t size) {
    return readSome(m_fd, data, size);
}

std::size_t MemorySource::read(char* data, std::size_t size) {
    const auto n = std::min({size, m_chunk, std::size_t(m_bytes.size() - m_at)});
    if (n > 0)
        std::memcpy(data, m_bytes.data() + m_at, n);
    m_at += qsizetype(n);
    return n;
}

BufferedWriter::BufferedWriter(std::size_t bufferSize)
    : m_bufferSize(std::max<std::size_t>(bufferSize, 1)),
      m_buffer(std::make_unique_for_overwrite<char[]>(m_bufferSize)) {}

void BufferedWriter::flush() {
    const std::size_t used = std::exchange(m_used, 0);
    if (used > 0) {
        m_sent += qint64(used);
        try {
            m_buffer = sendBuffer(std::move(m_buffer), used);
        } catch (...) {
            // Writing may not go on after a failure, but the writer must stay whole.
            m_buffer = std::make_unique_for_overwrite<char[]>(m_bufferSize);
            throw;
        }
    }
}

void BufferedWriter::flushAndWrite(const char* data, std::size_t size) {
    // A piece larger than the buffer goes through it too, a buffer at a time, so that every byte
    // takes the one road of sendBuffer(), in order.
    for (;;) {
        const std::size_t n = std::min(size, m_bufferSize - m_used);
        std::memcpy(m_buffer.get() + m_used, data, n);
        m_used += n;
        data += n;
        size -= n;
        if (size == 0)
            return;
        flush();
    }
}

} // namespace tessaline
