#include "BatchConversion.h"

#include "FileNames.h"
#include "StandardStreams.h"

#include <QDir>
#include <QHash>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace tessaline {
namespace {

constexpr auto kWaitingInterval = std::chrono::milliseconds(100);

// Collects the failure descriptions of the input being converted.
class CollectingReporter final : public ErrorReporter {
public:
    void showErrorReport(const QString&, int, const QString& description) override {
        m_failures << description;
    }
    QStringList take() { return std::exchange(m_failures, {}); }

private:
    QStringList m_failures;
};

// The one place where a batch converts an input.
void convertInput(ReportingProcedure& proc, EncodingFlags& flags, const BatchInput& input,
                  const BatchSettings& settings) {
    if (input.standardStreams)
        ConvertStandardStreams(proc, settings.delimiter);
    else
        ConvertFile(proc, flags, input.path, settings.choice, settings.delimiter);
}

// The file that a destination names, for comparing destinations: the path with its folder
// resolved to a canonical path when that folder exists (so "out/x.json", "./out//x.json" and a link
// to "out" agree), the path cleaned otherwise. Folders are resolved once each.
class DestinationIdentities {
public:
    QString of(const QString& destination) {
        const qsizetype slash = destination.lastIndexOf(u'/');
        const QStringView folder =
            slash < 0 ? QStringView(u".") : QStringView(destination).first(std::max<qsizetype>(slash, 1));
        // Inputs come folder by folder, so this is mostly the folder of the input before.
        if (folder != m_lastFolder) {
            m_lastFolder = folder.toString();
            auto it = m_folders.constFind(m_lastFolder);
            if (it == m_folders.cend())
                it = m_folders.insert(m_lastFolder, resolve(m_lastFolder));
            m_lastResolved = *it;
        }
        if (m_lastResolved.isEmpty())
            return QDir::cleanPath(destination);
        // A canonical folder and a bare name need no cleaning.
        QString identity = m_lastResolved;
        if (!identity.endsWith(u'/'))
            identity += u'/';
        return identity += QStringView(destination).mid(slash + 1);
    }

private:
    static QString resolve(const QString& folder) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(
            ::realpath(EncodeFileName(folder).constData(), nullptr), &std::free);
        return resolved ? DecodeFileName(resolved.get()) : QString();
    }

    QHash<QString, QString> m_folders;
    QString m_lastFolder;
    QString m_lastResolved;
};

// The inputs grouped by destination, each group in input order, the groups in the order of their
// first inputs.
std::vector<std::vector<qsizetype>> groupByDestination(const std::vector<BatchInput>& inputs,
                                                       const OutputChoice& choice) {
    std::vector<std::vector<qsizetype>> groups;
    QHash<QString, std::size_t> groupOf;
    DestinationIdentities identities;
    for (qsizetype i = 0; i < qsizetype(inputs.size()); ++i) {
        QString identity;
        if (!inputs[i].standardStreams) {
            try {
                identity = identities.of(DestinationPath(inputs[i].path, choice));
            } catch (const Failure&) {
                // No destination: the conversion reports that, alone.
            }
        }
        if (const auto it = groupOf.constFind(identity); !identity.isEmpty() && it != groupOf.cend()) {
            groups[*it].push_back(i);
            continue;
        }
        if (!identity.isEmpty())
            groupOf.insert(identity, groups.size());
        groups.push_back({i});
    }
    return groups;
}

class Batch {
public:
    Batch(const std::vector<BatchInput>& inputs, const BatchSettings& settings)
        : m_inputs(inputs), m_settings(settings), m_groups(groupByDestination(inputs, settings.choice)),
          m_slots(inputs.size()) {}

    bool run(BatchListener& listener) {
        const qsizetype count = qsizetype(m_inputs.size());
        if (count > 0)
            listener.waiting(0); // before any input can finish, so that a run always shows its start
        const std::size_t threads = std::min<std::size_t>(std::max(m_settings.jobs, 1), m_groups.size());
        std::vector<std::thread> workers;
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back([this] { work(); });

        qsizetype next = 0;
        bool stopped = false;
        std::unique_lock lock(m_mutex);
        while (next < count && !stopped) {
            if (m_slots[next].state == State::Done) {
                const QStringList failures = std::move(m_slots[next].failures);
                lock.unlock();
                listener.finished(next++, failures);
                lock.lock();
                continue;
            }
            lock.unlock();
            stopped = listener.stopRequested();
            if (!stopped)
                listener.waiting(next);
            lock.lock();
            if (stopped)
                m_stopping = true;
            else
                m_changed.wait_for(lock, kWaitingInterval,
                                   [&] { return m_slots[next].state == State::Done; });
        }
        lock.unlock();
        for (std::thread& worker : workers)
            worker.join();

        // When stopped, the inputs under way have ended by now: those done are reported, in order.
        for (; next < count; ++next) {
            if (m_slots[next].state == State::Done)
                listener.finished(next, m_slots[next].failures);
        }
        return !stopped;
    }

private:
    enum class State { Waiting, Running, Done };
    struct Slot {
        State state = State::Waiting;
        QStringList failures;
    };

    void work() {
        EncodingFlags flags;
        CollectingReporter reporter;
        ReportingProcedure proc(reporter, QStringLiteral("tessaline-convert"));
        for (std::size_t g; (g = m_nextGroup++) < m_groups.size();) {
            for (const qsizetype index : m_groups[g]) {
                {
                    const std::lock_guard lock(m_mutex);
                    if (m_stopping)
                        return;
                    m_slots[index].state = State::Running;
                }
                convertInput(proc, flags, m_inputs[index], m_settings);
                const std::lock_guard lock(m_mutex);
                m_slots[index] = {State::Done, reporter.take()};
                // The waiting thread looks in ten times a second anyway; waking it for every small
                // file would take turns from the jobs.
                if (++m_done == m_slots.size())
                    m_changed.notify_one();
            }
        }
    }

    const std::vector<BatchInput>& m_inputs;
    const BatchSettings& m_settings;
    const std::vector<std::vector<qsizetype>> m_groups;
    std::atomic<std::size_t> m_nextGroup = 0;

    std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    std::size_t m_done = 0;
    bool m_stopping = false;
};

} // namespace

bool RunBatch(const std::vector<BatchInput>& inputs, const BatchSettings& settings, BatchListener& listener) {
    return Batch(inputs, settings).run(listener);
}

} // namespace tessaline
