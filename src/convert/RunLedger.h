#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace tessaline {

// What one conversion run has to protect: its inputs, and the results it has written. Safe to
// use from several threads at once.
//
// Files are told apart by what they are (device and inode, symbolic links followed), not by how
// they are named, so a hard link or a symbolic link to an input is that input.
class RunLedger {
public:
    RunLedger() = default;
    explicit RunLedger(const QStringList& inputs) { addInputs(inputs); }

    // Remembers the inputs of the run that exist now.
    void addInputs(const QStringList& inputs);

    // Throws Failure, writing nothing, when `destination` is an input of the run, or a result that
    // this run has written from an input other than `input`. A destination from an earlier run is
    // fine: it is replaced.
    void checkDestination(const QString& destination, const QString& input) const;

    // Records that `destination` now holds the result of `input`.
    void recordResult(const QString& destination, const QString& input);

private:
    using FileId = std::pair<unsigned long long, unsigned long long>;
    static std::optional<FileId> idOf(const QString& path);

    mutable std::mutex m_mutex;
    std::set<FileId> m_inputs;
    std::map<FileId, QString> m_inputNames;
    // Result file → the input it came from, and that input's identity when it had one.
    std::map<FileId, std::pair<QString, std::optional<FileId>>> m_results;
};

} // namespace tessaline
