#include "ResultFile.h"

#include "Failure.h"
#include "FileNames.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#define TESSALINE_WRITE ::_write
#define TESSALINE_CLOSE ::_close
#define TESSALINE_UNLINK ::_unlink
#define TESSALINE_LSTAT ::_stat64
using StatBuffer = struct _stat64;
#else
#include <QFile>
#include <unistd.h>
#define TESSALINE_WRITE ::write
#define TESSALINE_CLOSE ::close
#define TESSALINE_UNLINK ::unlink
#define TESSALINE_LSTAT ::lstat
using StatBuffer = struct stat;
#endif

namespace tessaline {
namespace {

QByteArray encodedName(const QString& path) {
#ifdef _WIN32
    return path.toUtf8();
#else
    return EncodeFileName(path);
#endif
}

// The temporary files being written, for RemovePendingResultFiles(). A slot holds a path that
// stays allocated while it is registered; a signal handler may read it at any moment.
constexpr int kPendingSlots = 256;
std::array<std::atomic<char*>, kPendingSlots> g_pending{};

int registerPending(const QByteArray& path) {
    auto* copy = new char[std::size_t(path.size()) + 1];
    std::memcpy(copy, path.constData(), std::size_t(path.size()) + 1);
    for (int i = 0; i < kPendingSlots; ++i) {
        char* expected = nullptr;
        if (g_pending[std::size_t(i)].compare_exchange_strong(expected, copy))
            return i;
    }
    delete[] copy; // more results at once than slots: this one is simply not tracked
    return -1;
}

void unregisterPending(int slot) {
    if (slot >= 0)
        delete[] g_pending[std::size_t(slot)].exchange(nullptr);
}

} // namespace

long ResultFileCalls::write(int fd, const char* data, std::size_t size) {
    return long(TESSALINE_WRITE(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30))));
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
    const QByteArray target = encodedName(destination);
    StatBuffer st{};
    const bool exists = TESSALINE_LSTAT(target.constData(), &st) == 0;
    bool keepMode = false;
    if (exists) {
#ifdef S_ISDIR
        if (S_ISDIR(st.st_mode))
            ThrowSystemFailure(EISDIR);
        if (S_ISREG(st.st_mode)) {
            if (::access(target.constData(), W_OK) != 0)
                ThrowSystemFailure(errno);
            keepMode = true;
        }
#endif
    }

    // A hidden name in the same folder, so that the rename stays within one file system.
    const QFileInfo info(destination);
    const QString prefix =
        info.path() + QLatin1Char('/') + QLatin1Char('.') + info.fileName() + QLatin1Char('.');
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            prefix + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFull, 36) +
            QStringLiteral(".part");
        m_fd = OpenPath(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (m_fd >= 0) {
            m_temporary = encodedName(name);
            break;
        }
        err = errno;
        if (err != EEXIST)
            break;
    }
    if (m_fd < 0) {
        // A folder that takes no new files may still let an existing result be rewritten.
        if ((err == EACCES || err == EPERM) && keepMode) {
            m_fd = OpenPath(destination, O_WRONLY | O_TRUNC, 0);
            if (m_fd >= 0)
                return;
            err = errno;
        }
        ThrowSystemFailure(err);
    }
    m_slot = registerPending(m_temporary);
#ifndef _WIN32
    if (keepMode)
        ::fchmod(m_fd, st.st_mode & 07777);
#endif
}

ResultFile::~ResultFile() {
    if (!m_committed)
        discard();
}

std::unique_ptr<char[]> ResultFile::finishPending() {
    if (!m_pending.valid())
        return nullptr;
    std::unique_ptr<char[]> done = std::move(m_inFlight);
    m_pending.get();
    return done;
}

std::unique_ptr<char[]> ResultFile::sendBuffer(std::unique_ptr<char[]> buffer, std::size_t size) {
    if (!m_writeBehind)
        return BufferedWriter::sendBuffer(std::move(buffer), size);
    std::unique_ptr<char[]> free = finishPending();
    m_inFlight = std::move(buffer);
    m_pending =
        std::async(std::launch::async, [this, data = m_inFlight.get(), size] { sendBytes(data, size); });
    return free ? std::move(free) : std::make_unique_for_overwrite<char[]>(bufferSize());
}

void ResultFile::discard() noexcept {
    if (m_pending.valid())
        m_pending.wait(); // the thread still writes to the descriptor
    if (m_fd >= 0)
        TESSALINE_CLOSE(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        TESSALINE_UNLINK(m_temporary.constData());
    unregisterPending(std::exchange(m_slot, -1));
}

void ResultFile::sendBytes(const char* data, std::size_t size) {
    while (size > 0) {
        const long n = m_calls.write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowSystemFailure(errno);
        }
        data += n;
        size -= std::size_t(n);
    }
}

void ResultFile::commit() {
    flush();
    finishPending();
    if (TESSALINE_CLOSE(std::exchange(m_fd, -1)) != 0)
        ThrowSystemFailure(errno);
    if (!m_temporary.isEmpty() && m_calls.rename(m_temporary, encodedName(m_destination)) != 0)
        ThrowSystemFailure(errno);
    m_committed = true;
    unregisterPending(std::exchange(m_slot, -1));
}

void RemovePendingResultFiles() noexcept {
    for (auto& slot : g_pending) {
        if (const char* path = slot.load())
            TESSALINE_UNLINK(path);
    }
}

} // namespace tessaline
