// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BatchConversion.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace tessaline {

// The one updating line that a run shows on a terminal: files done of the total, the file the run
// waits for, its size and how far it is read when it is large, and the throughput of the run so
// far, e.g.
//   [12/40] data/part-12.csv  31.5 of 120.0 MB  84.2 MB/s
// Each drawing replaces the line before; clear() removes it, so that a message can take its place.
// A terminal that takes no escape sequences (TERM unset or "dumb") gets blanks instead.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* terminal);

    // `input` is done: its bytes count toward the throughput.
    void finished(const BatchInput& input);
    // Redraws the line for the run waiting on `current`, input `index` of `count`, at most ten
    // times a second.
    void show(const BatchInput& current, qsizetype index, qsizetype count);
    // Removes the line, if it is shown.
    void clear();

    // Whether the terminal of standard error erases a line on "\x1b[K", as TERM tells.
    static bool TerminalErases();

private:
    QString text(const BatchInput& current, qsizetype index, qsizetype count);
    // Goes back to the line's start, over what is shown when it cannot be erased.
    QByteArray returnOver(qsizetype shownWidth) const;

    std::FILE* m_terminal;
    QElapsedTimer m_clock;
    qint64 m_lastDrawn = -1;
    bool m_shown = false;
    bool m_erases = TerminalErases();
    qsizetype m_shownWidth = 0;
    qint64 m_bytesDone = 0;
    // The input the run waits for, with its size and identity once looked up.
    qsizetype m_current = -1;
    qint64 m_currentSize = -1;
    quint64 m_currentDevice = 0;
    quint64 m_currentInode = 0;
};

} // namespace tessaline
