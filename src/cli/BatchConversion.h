#pragma once

#include "FileConversion.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tessaline {

// One input of a batch: a file, or standard input converted to standard output ("-").
struct BatchInput {
    QString path;
    bool standardStreams = false;
};

// What every input of a batch is converted with, and on how many threads at most.
struct BatchSettings {
    OutputChoice choice;
    RecordFormat format;
    int jobs = 1;
};

// Hears from a running batch, always on the thread that called RunBatch().
class BatchListener {
public:
    virtual ~BatchListener() = default;
    // Input `index` is done; `failures` describe what failed, in the order reported (none when it
    // converted). Called once per input, in input order, as soon as every earlier input is done.
    virtual void finished(qsizetype index, const QStringList& failures) = 0;
    // Called while the batch waits for input `current`, the first one not done, at least ten times
    // a second.
    virtual void waiting(qsizetype current) = 0;
    // Asked as often as waiting(); true stops the batch: no further input starts, and those under
    // way are finished.
    virtual bool stopRequested() = 0;
};

// Converts `inputs` on up to settings.jobs threads, each thread with its own reading state and
// reporting procedure. Inputs whose destinations are the same file go to one thread, which
// converts them in input order, so what the run leaves behind does not depend on the number of
// threads; inputs with different destinations run side by side. Returns false when stopped
// early; inputs that never started are not passed to finished() then.
bool RunBatch(const std::vector<BatchInput>& inputs, const BatchSettings& settings, BatchListener& listener);

} // namespace tessaline
