// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultFile.h"

#include "Failure.h"
#include "FileNames.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaline {
namespace {

// The temporary files being written. Creating, renaming and removing one happen under the mutex,
// so that whoever holds it sees every temporary file that exists.
std::mutex& pendingMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<QByteArray>& pendingFiles() {
    static std::set<QByteArray> files;
    return files;
}

// A short name whatever the destination's length, so that a destination name near the file
// system's limit can still be written.
QByteArray temporaryName(const QByteArray& folder) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = folder + "/.tessaline-";
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name += ".part";
}

// Writes everything to `fd` through `calls`, retrying after interruptions. Throws Failure.
void writeAll(ResultFileCalls& calls, int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const long n = calls.write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowSystemFailure(errno);
        }
        data += n;
        size -= std::size_t(n);
    }
}

} // namespace

int ResultFileCalls::open(const QByteArray& path, int flags, mode_t mode) {
    return ::open(path.constData(), flags, mode);
}

long ResultFileCalls::write(int fd, const char* data, std::size_t size) {
    return long(::write(fd, data, std::min<std::size_t>(size, 1u << 30)));
}

int ResultFileCalls::rename(const QByteArray& from, const QByteArray& to) {
    return std::rename(from.constData(), to.constData());
}

ResultFileCalls& SystemResultFileCalls() {
    static ResultFileCalls calls;
    return calls;
}

ResultFile::ResultFile(const QString& destination, ResultFileCalls& calls, std::size_t bufferSize,
                       bool writeBehind)
    : BufferedWriter(bufferSize), m_calls(calls), m_writeBehind(writeBehind), m_destination(destination) {
    if (destination.isEmpty())
        ThrowSystemFailure(ENOENT);
    const QByteArray target = EncodeFileName(destination);
    struct stat st {};
    bool keepMode = false;
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            ThrowSystemFailure(EISDIR);
        if (S_ISREG(st.st_mode)) {
            // The owner's write bit is the file's read-only attribute; root is refused as well.
            if ((st.st_mode & S_IWUSR) == 0)
                ThrowSystemFailure(EACCES);
            if (::access(target.constData(), W_OK) != 0)
                ThrowSystemFailure(errno);
            keepMode = true;
        }
    }

    // In the same folder, so that the rename stays within one file system.
    const QString folder = QFileInfo(destination).path();
    const QByteArray encodedFolder = EncodeFileName(folder);
    const std::lock_guard lock(pendingMutex());
    for (int attempt = 0; m_fd < 0; ++attempt) {
        const QByteArray name = temporaryName(encodedFolder);
        m_fd = m_calls.open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = name;
            break;
        }
        const int err = errno;
        if (err != EEXIST || attempt == 100)
            throw Failure(QStringLiteral("cannot create a temporary file in %1: %2")
                              .arg(QuotedName(folder), QString::fromLocal8Bit(std::strerror(err))));
    }
    pendingFiles().insert(m_temporary);
    if (keepMode)
        ::fchmod(m_fd, st.st_mode & 07777);
}

ResultFile::~ResultFile() {
    if (!m_committed)
        discard();
}

std::unique_ptr<char[]> ResultFile::finishPending() {
    if (!m_writer.pending())
        return nullptr;
    try {
        m_writer.finish();
    } catch (...) {
        m_inFlight.reset(); // a failed result holds no more buffers than one that goes on
        throw;
    }
    return std::move(m_inFlight);
}

std::unique_ptr<char[]> ResultFile::sendBuffer(std::unique_ptr<char[]> buffer, std::size_t size) {
    if (!m_writeBehind)
        return BufferedWriter::sendBuffer(std::move(buffer), size);
    std::unique_ptr<char[]> free = finishPending();
    m_inFlight = std::move(buffer);
    m_inFlightSize = size;
    m_writer.start();
    return free ? std::move(free) : std::make_unique_for_overwrite<char[]>(bufferSize());
}

void ResultFile::discard() noexcept {
    m_writer.wait(); // the thread may still write to the descriptor
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (m_temporary.isEmpty())
        return;
    const std::lock_guard lock(pendingMutex());
    if (pendingFiles().erase(m_temporary) != 0)
        ::unlink(m_temporary.constData());
}

void ResultFile::sendBytes(const char* data, std::size_t size) {
    writeAll(m_calls, m_fd, data, size);
}

DescriptorWriter::~DescriptorWriter() {
    try {
        flush();
    } catch (const Failure&) {
    }
}

void DescriptorWriter::sendBytes(const char* data, std::size_t size) {
    writeAll(m_calls, m_fd, data, size);
}

void ResultFile::commit() {
    flush();
    finishPending();
    if (::close(std::exchange(m_fd, -1)) != 0)
        ThrowSystemFailure(errno);
    const std::lock_guard lock(pendingMutex());
    if (pendingFiles().count(m_temporary) == 0)
        ThrowSystemFailure(ENOENT); // removed by RemovePendingResultFiles()
    if (m_calls.rename(m_temporary, EncodeFileName(m_destination)) != 0)
        ThrowSystemFailure(errno);
    pendingFiles().erase(m_temporary);
    m_committed = true;
}

std::unique_lock<std::mutex> RemovePendingResultFiles() {
    std::unique_lock lock(pendingMutex());
    for (const QByteArray& path : pendingFiles())
        ::unlink(path.constData());
    pendingFiles().clear();
    return lock;
}

} // namespace tessaline
