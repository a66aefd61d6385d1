// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressLine.h"

#include "FileNames.h"

#include <dirent.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace tessaline {
namespace {

// Files from this size on show how far they have been read.
constexpr qint64 kLargeFile = 8'000'000;
// show() draws at most once in this interval, however often the batch calls it while waiting.
constexpr qint64 kRedrawInterval = 100; // milliseconds

// How far this process has read into the file with `device` and `inode`, or -1 when unknown. The
// conversion reads its input through a descriptor of its own, whose offset is its progress.
qint64 readOffset(quint64 device, quint64 inode) {
    // The whole descriptor table is scanned and the largest offset is kept, since more than one
    // descriptor may be open on the same file.
    qint64 offset = -1;
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors)
        return offset;
    while (const dirent* entry = ::readdir(descriptors)) {
        // Skips the "." and ".." entries, which are not descriptor numbers.
        if (entry->d_name[0] == '.')
            continue;
        const int fd = std::atoi(entry->d_name);
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && quint64(st.st_dev) == device &&
            quint64(st.st_ino) == inode)
            offset = std::max<qint64>(offset, ::lseek(fd, 0, SEEK_CUR));
    }
    ::closedir(descriptors);
    return offset;
}

qsizetype terminalWidth(std::FILE* terminal) {
    winsize size{};
    if (::ioctl(::fileno(terminal), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    // When the width cannot be read, for example when the stream is not a terminal, 80 columns are
    // assumed.
    return 80;
}

QString megabytes(qint64 bytes) {
    // Decimal megabytes with one decimal place: 12,345,678 bytes gives "12.3".
    return QString::number(double(bytes) / 1e6, 'f', 1);
}

} // namespace

ProgressLine::ProgressLine(std::FILE* terminal) : m_terminal(terminal) {
    m_clock.start();
}

void ProgressLine::finished(const BatchInput& input) {
    struct stat st {};
    // The size is the one on disk when the input finishes; standard input adds nothing, because it
    // has no size.
    if (!input.standardStreams && ::stat(EncodeFileName(input.path).constData(), &st) == 0)
        m_bytesDone += st.st_size;
}

void ProgressLine::show(const BatchInput& current, qsizetype index, qsizetype count) {
    const qint64 now = m_clock.elapsed();
    // A negative m_lastDrawn means nothing has been drawn yet, so the first call always draws.
    if (m_lastDrawn >= 0 && now - m_lastDrawn < kRedrawInterval)
        return;
    m_lastDrawn = now;
    const QString shown = text(current, index, count);
    // The previous line is erased first, using its width, so a shorter new line leaves nothing of
    // the old one behind.
    const QByteArray line = returnOver(m_shownWidth) + shown.toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), m_terminal);
    std::fflush(m_terminal);
    m_shown = true;
    m_shownWidth = shown.size();
}

void ProgressLine::clear() {
    if (!m_shown)
        return;
    std::fputs(returnOver(m_shownWidth).constData(), m_terminal);
    std::fflush(m_terminal);
    m_shown = false;
    m_shownWidth = 0;
}

QByteArray ProgressLine::returnOver(qsizetype shownWidth) const {
    if (m_erases)
        return "\r\x1b[K";
    // Without an erasing terminal, the old text is overwritten with as many spaces as it had
    // characters and the cursor returns to the line's start.
    return "\r" + QByteArray(shownWidth, ' ') + "\r";
}

bool ProgressLine::TerminalErases() {
    const QByteArray term = qgetenv("TERM");
    // An unset TERM or "dumb" is taken as a terminal that does not understand the erase sequence.
    return !term.isEmpty() && term != "dumb";
}

QString ProgressLine::text(const BatchInput& input, qsizetype index, qsizetype count) {
    // The file is examined with stat only when the batch moves to a new input, not on every
    // redraw.
    if (index != m_current) {
        m_current = index;
        m_currentSize = -1;
        struct stat st {};
        if (!input.standardStreams && ::stat(EncodeFileName(input.path).constData(), &st) == 0) {
            m_currentSize = st.st_size;
            m_currentDevice = st.st_dev;
            m_currentInode = st.st_ino;
        }
    }

    QString figures;
    qint64 bytes = m_bytesDone;
    // Only inputs of 8 MB or more show their read position; when readOffset cannot find it, only
    // the total size is shown.
    if (m_currentSize >= kLargeFile) {
        const qint64 read = readOffset(m_currentDevice, m_currentInode);
        figures += QStringLiteral("  ");
        if (read >= 0) {
            bytes += read;
            figures += megabytes(read) + QStringLiteral(" of ");
        }
        figures += megabytes(m_currentSize) + QStringLiteral(" MB");
    }
    const qint64 elapsed = m_clock.elapsed();
    if (elapsed >= 1000)
        figures += QStringLiteral("  %1 MB/s").arg(megabytes(bytes * 1000 / elapsed));

    const QString done = QStringLiteral("[%1/%2] ").arg(index).arg(count);
    QString name = input.standardStreams ? QStringLiteral("-") : QuotedName(input.path);
    // One line: a long name gives way from its start, where the folders are.
    const qsizetype room = terminalWidth(m_terminal) - 1 - done.size() - figures.size();
    if (name.size() > room)
        name = room > 1 ? QChar(0x2026) + name.right(room - 1) : QString();
    return done + name + figures;
}

} // namespace tessaline
