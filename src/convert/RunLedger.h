// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace tessaline {

// Where a file named `path` lands, as text: its folder's device and inode (links followed) and
// its name, so that every path to one place gives the same text, through links, bind mounts or
// any other second path. Empty when the folder cannot be looked up.
QString PlaceOf(const QString& path);
// The same for a folder itself: its device and inode, links followed.
QString PlaceOfFolder(const QString& folder);

// What one conversion run has to protect: its inputs, and the results it writes. Safe to use
// from several threads at once.
//
// Inputs are told apart by what they are (device and inode, symbolic links followed), so a hard
// link or a symbolic link to an input is that input. Results are told apart by where they land
// (PlaceOf), not by the file they happen to be.
class RunLedger {
public:
    RunLedger() = default;
    explicit RunLedger(const QStringList& inputs) { addInputs(inputs); }

    // Remembers the inputs of the run that exist now.
    void addInputs(const QStringList& inputs);

    // Claims `destination` for the result of `input` before it is written. Throws Failure when
    // `destination` is an input of the run, or claimed in this run for another input. A
    // destination from an earlier run is fine: it is replaced. Returns true when the claim is new,
    // false when `input` held it already.
    bool claim(const QString& destination, const QString& input);

    // Gives a new claim up again, when its result was not written.
    void release(const QString& destination);

private:
    using FileId = std::pair<unsigned long long, unsigned long long>;
    static std::optional<FileId> idOf(const QString& path);

    struct Claim {
        QString input;
        std::optional<FileId> inputId;
    };

    std::mutex m_mutex;
    std::map<FileId, QString> m_inputs; // an input's identity → its first name
    std::map<QString, Claim> m_claims;  // PlaceOf(destination) → who writes it
};

} // namespace tessaline
