// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileConversion.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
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

// Hears from a batch, always on the thread that adds its inputs.
class BatchListener {
public:
    virtual ~BatchListener() = default;
    // `input` is done; `failures` describe what failed, in the order reported (none when it
    // converted). Called once per input, in input order, as soon as every earlier input is done.
    virtual void finished(const BatchInput& input, const QStringList& failures) = 0;
    // Called while the batch waits for `current`, the first input not done (`index` of `count`),
    // at least ten times a second.
    virtual void waiting(const BatchInput& current, qsizetype index, qsizetype count) = 0;
};

// Converts inputs on up to settings.jobs threads while they are still being added, each thread
// with its own reading state and reporting procedure. Inputs whose destinations are the same file
// go to one thread, which converts them in input order, so what the run leaves behind does not
// depend on the number of threads; inputs with different destinations run side by side.
class BatchConversion {
public:
    BatchConversion(const BatchSettings& settings, BatchListener& listener);
    ~BatchConversion();
    BatchConversion(const BatchConversion&) = delete;
    BatchConversion& operator=(const BatchConversion&) = delete;

    // Makes `paths` inputs of the run before any conversion starts, so that no result overwrites
    // them, whenever they are added. (Inputs are protected as they are added anyway.)
    void protect(const QStringList& paths);

    // Adds the next input; its conversion may start at once.
    void add(BatchInput input);

    // There are no further inputs: waits until every input is done, passing each to the
    // listener's finished() in input order.
    void finish();

private:
    enum class State { Waiting, Running, Done };
    struct Slot {
        BatchInput input;
        State state = State::Waiting;
        QStringList failures = {};
    };
    // Inputs with one destination, in input order; a job takes them one by one until none is left.
    struct Group {
        std::vector<qsizetype> members;
        std::size_t next = 0;
        bool finished = false;
    };
    class Identities;

    void work();
    void stopLocked(); // with m_mutex held

    const BatchSettings& m_settings;
    BatchListener& m_listener;
    RunLedger m_ledger;
    std::unique_ptr<Identities> m_identities;
    std::vector<std::thread> m_jobs;

    std::mutex m_mutex; // guards what follows; deques keep references to their elements valid
    std::condition_variable m_workAdded;
    std::condition_variable m_allDone;
    std::deque<Slot> m_slots;
    std::deque<Group> m_groups;
    std::deque<std::size_t> m_ready; // groups that no job has taken yet
    std::size_t m_done = 0;
    bool m_closed = false;
    bool m_stopping = false;
};

} // namespace tessaline
