#pragma once

#include "BatchConversion.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <vector>

namespace tessaline {

// The one updating line that a run shows on a terminal: files done of the total, the file the run
// waits for, its size and how far it is read when it is large, and the throughput of the run so
// far, e.g.
//   [12/40] data/part-12.csv  31.5 of 120.0 MB  84.2 MB/s
// Each drawing replaces the line before; clear() removes it, so that a message can take its place.
class ProgressLine {
public:
    ProgressLine(std::FILE* terminal, const std::vector<BatchInput>& inputs);

    // Input `index` is done: its bytes count toward the throughput.
    void finished(qsizetype index);
    // Redraws the line for the run waiting on input `current`, at most ten times a second.
    void show(qsizetype current);
    // Removes the line, if it is shown.
    void clear();

private:
    QString text(qsizetype current);

    std::FILE* m_terminal;
    const std::vector<BatchInput>& m_inputs;
    QElapsedTimer m_clock;
    qint64 m_lastDrawn = -1;
    bool m_shown = false;
    qsizetype m_done = 0;
    qint64 m_bytesDone = 0;
    // The input the run waits for, with its size and identity once looked up.
    qsizetype m_current = -1;
    qint64 m_currentSize = -1;
    quint64 m_currentDevice = 0;
    quint64 m_currentInode = 0;
};

} // namespace tessaline
