// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RawFile.h"
#include "TaskThread.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

#include <sys/types.h>

namespace tessaline {

// The system calls through which a result reaches the disk, so that tests can make them fail.
class ResultFileCalls {
public:
    virtual ~ResultFileCalls() = default;
    // As open(2): a descriptor, or -1 with errno set.
    virtual int open(const QByteArray& path, int flags, mode_t mode);
    // As write(2): the number of bytes written, or -1 with errno set.
    virtual long write(int fd, const char* data, std::size_t size);
    // As rename(2): 0, or -1 with errno set.
    virtual int rename(const QByteArray& from, const QByteArray& to);
};

ResultFileCalls& SystemResultFileCalls();

// Output to a descriptor that this object does not own, such as standard output, written through
// `calls` as a result file is.
class DescriptorWriter final : public BufferedWriter {
public:
    explicit DescriptorWriter(int fd, std::size_t bufferSize = kBufferSize,
                              ResultFileCalls& calls = SystemResultFileCalls())
        : BufferedWriter(bufferSize), m_calls(calls), m_fd(fd) {}
    ~DescriptorWriter() override;

protected:
    void sendBytes(const char* data, std::size_t size) override;

private:
    ResultFileCalls& m_calls;
    int m_fd;
};

// One result file, which replaces its destination whole or not at all.
//
// The bytes go to a new temporary file `.tessaline-XXXXXX.part` in the destination's folder, which
// commit() renames over the destination; until then the destination keeps what it held. Destroyed
// without commit() (a failure, an exception), the temporary file is removed. An existing
// destination keeps its permission bits; one whose owner may not write it fails with "Permission
// denied", whoever runs the program; a symbolic link as destination is itself replaced, never the
// file it points to. A folder that takes no new files fails the result ("cannot create a temporary
// file in 'FOLDER': …"): the destination is never written in place.
//
// Bytes go through buffers of `bufferSize`. With `writeBehind`, a full buffer is written on a
// thread of the result's own while the next one fills, so a result holds two buffers; without, it
// is written at once, and a result holds one.
//
// Every failure throws Failure with the platform's description.
class ResultFile final : public BufferedWriter {
public:
    explicit ResultFile(const QString& destination, ResultFileCalls& calls = SystemResultFileCalls(),
                        std::size_t bufferSize = kBufferSize, bool writeBehind = true);
    ~ResultFile() override;

    // Writes what is buffered, closes the file and puts it in place.
    void commit();

    const QString& destination() const noexcept { return m_destination; }

protected:
    void sendBytes(const char* data, std::size_t size) override;
    // With write-behind, writes a full buffer on the result's thread while the next one fills: the
    // conversion and the file system's work overlap. A failure comes out at the next buffer or at
    // commit().
    std::unique_ptr<char[]> sendBuffer(std::unique_ptr<char[]> buffer, std::size_t size) override;

private:
    // Waits for the write under way and gives back its buffer; rethrows its failure.
    std::unique_ptr<char[]> finishPending();
    void discard() noexcept;

    std::unique_ptr<char[]> m_inFlight;
    std::size_t m_inFlightSize = 0;

    ResultFileCalls& m_calls;
    const bool m_writeBehind;
    QString m_destination;
    QByteArray m_temporary;
    int m_fd = -1;
    bool m_committed = false;
    // Last, so that its thread ends before anything that it writes from goes.
    TaskThread m_writer{[this] { sendBytes(m_inFlight.get(), m_inFlightSize); }};
};

// Removes the temporary files of every result being written, and returns a lock that keeps any
// result from being created, put in place or removed while it is held. A process that ends
// abruptly (a stop signal, a closed window) calls it and ends while holding the lock, so that it
// leaves every destination as it was and no temporary file behind.
[[nodiscard]] std::unique_lock<std::mutex> RemovePendingResultFiles();

} // namespace tessaline
