// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchConversion.h"

#include "FileNames.h"
#include "StandardStreams.h"

#include <QDir>
#include <QHash>

#include <chrono>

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

// The one place where a batch converts an input. The jobs share one budget of buffers.
void convertInput(ReportingProcedure& proc, const BatchInput& input, const BatchSettings& settings,
                  RunLedger& ledger) {
    const ConversionBuffers buffers = BuffersForJobs(settings.jobs);
    if (input.standardStreams)
        ConvertStandardStreams(proc, settings.format, buffers, settings.choice.compression);
    else
        ConvertFile(proc, input.path, settings.choice, settings.format, ledger, kNativeSeparator,
                    SystemResultFileCalls(), buffers);
}

} // namespace

// Where an input's destination lands, for comparing destinations: PlaceOf() when its folder
// exists, so that every path to one place agrees ("out/x.json", "./out//x.json", a link to "out",
// a bind mount of it); the cleaned path otherwise; empty for an input without a file as
// destination. Each folder is looked up once.
class BatchConversion::Identities {
public:
    explicit Identities(const OutputChoice& choice) : m_choice(choice) {}

    QString of(const BatchInput& input) {
        if (input.standardStreams)
            return {};
        QString destination;
        try {
            destination = DestinationPath(input.path, m_choice);
        } catch (const Failure&) {
            return {}; // the conversion reports that
        }
        const qsizetype slash = destination.lastIndexOf(u'/');
        const QStringView folder =
            slash < 0 ? QStringView(u".") : QStringView(destination).first(std::max<qsizetype>(slash, 1));
        // Inputs come folder by folder, so this is mostly the folder of the input before.
        if (folder != m_lastFolder) {
            m_lastFolder = folder.toString();
            auto it = m_folders.constFind(m_lastFolder);
            if (it == m_folders.cend())
                it = m_folders.insert(m_lastFolder, PlaceOfFolder(m_lastFolder));
            m_lastPlace = *it;
        }
        if (m_lastPlace.isEmpty())
            return QDir::cleanPath(destination);
        return m_lastPlace + u'/' + destination.mid(slash + 1);
    }

    // The group of the latest input with `identity`.
    QHash<QString, std::size_t> latestGroup;

private:
    const OutputChoice& m_choice;
    QHash<QString, QString> m_folders;
    QString m_lastFolder;
    QString m_lastPlace;
};

BatchConversion::BatchConversion(const BatchSettings& settings, BatchListener& listener)
    : m_settings(settings), m_listener(listener),
      m_identities(std::make_unique<Identities>(settings.choice)) {}

BatchConversion::~BatchConversion() {
    {
        std::unique_lock lock(m_mutex);
        stopLocked();
    }
    for (std::thread& job : m_jobs)
        job.join();
}

void BatchConversion::protect(const QStringList& paths) {
    m_ledger.addInputs(paths);
}

void BatchConversion::add(BatchInput input) {
    if (!input.standardStreams)
        m_ledger.addInputs({input.path});
    const QString identity = m_identities->of(input);
    std::unique_lock lock(m_mutex);
    const qsizetype index = qsizetype(m_slots.size());
    m_slots.push_back({std::move(input)});

    // After an input with the same destination while that one's group is not through yet.
    if (!identity.isEmpty()) {
        const auto latest = m_identities->latestGroup.constFind(identity);
        if (latest != m_identities->latestGroup.cend() && !m_groups[*latest].finished) {
            m_groups[*latest].members.push_back(index);
            return;
        }
        m_identities->latestGroup.insert(identity, m_groups.size());
    }
    m_ready.push_back(m_groups.size());
    m_groups.push_back({{index}});
    m_workAdded.notify_one();
    if (m_jobs.size() < std::size_t(std::max(m_settings.jobs, 1)) && m_jobs.size() < m_groups.size())
        m_jobs.emplace_back([this] { work(); });
}

void BatchConversion::finish() {
    std::unique_lock lock(m_mutex);
    m_closed = true;
    m_workAdded.notify_all();
    const qsizetype count = qsizetype(m_slots.size());
    qsizetype next = 0;
    while (next < count) {
        Slot& slot = m_slots[std::size_t(next)];
        if (slot.state == State::Done) {
            const BatchInput input = slot.input;
            const QStringList failures = std::move(slot.failures);
            lock.unlock();
            m_listener.finished(input, failures);
            lock.lock();
            ++next;
            continue;
        }
        const BatchInput current = slot.input;
        lock.unlock();
        m_listener.waiting(current, next, count);
        lock.lock();
        m_allDone.wait_for(lock, kWaitingInterval, [&] { return slot.state == State::Done; });
    }
    lock.unlock();
    for (std::thread& job : m_jobs)
        job.join();
    m_jobs.clear();
}

void BatchConversion::stopLocked() {
    m_stopping = true;
    m_workAdded.notify_all();
}

void BatchConversion::work() {
    CollectingReporter reporter;
    ReportingProcedure proc(reporter, QStringLiteral("tessaline-convert"));
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workAdded.wait(lock, [&] { return m_stopping || m_closed || !m_ready.empty(); });
        if (m_stopping || m_ready.empty())
            return;
        Group& group = m_groups[m_ready.front()];
        m_ready.pop_front();
        // Members added while the group runs are taken too; once it is through, a later input
        // with its destination starts a group of its own.
        while (!m_stopping && group.next < group.members.size()) {
            Slot& slot = m_slots[std::size_t(group.members[group.next++])];
            slot.state = State::Running;
            const BatchInput input = slot.input;
            lock.unlock();
            convertInput(proc, input, m_settings, m_ledger);
            QStringList failures = reporter.take();
            lock.lock();
            slot.state = State::Done;
            slot.failures = std::move(failures);
            // The waiting thread looks in ten times a second anyway; waking it for every small
            // file would take turns from the jobs.
            if (++m_done == m_slots.size() && m_closed)
                m_allDone.notify_one();
        }
        group.finished = true;
    }
}

} // namespace tessaline
