// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunLedger.h"

#include "Failure.h"
#include "FileNames.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace tessaline {

// Uses stat, which follows symbolic links; a failed lookup or a path that is not a folder gives an
// empty string, and otherwise device and inode as "dev:ino".
QString PlaceOfFolder(const QString& folder) {
    struct stat st {};
    if (::stat(EncodeFileName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return QStringLiteral("%1:%2")
        .arg(static_cast<unsigned long long>(st.st_dev))
        .arg(static_cast<unsigned long long>(st.st_ino));
}

QString PlaceOf(const QString& path) {
    const QFileInfo info(path);
    const QString folder = PlaceOfFolder(info.path());
    // An empty folder place is returned as is, so callers read empty as "folder not found"; e.g.
    // folder 2049:12 and name out.json give "2049:12/out.json".
    return folder.isEmpty() ? folder : folder + u'/' + info.fileName();
}

std::optional<RunLedger::FileId> RunLedger::idOf(const QString& path) {
    struct stat st {};
    // An empty path yields no id without calling stat.
    if (path.isEmpty() || ::stat(EncodeFileName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

void RunLedger::addInputs(const QStringList& inputs) {
    for (const QString& input : inputs) {
        if (const auto id = idOf(input)) {
            const std::lock_guard lock(m_mutex);
            // try_emplace keeps the first name seen for an identity, so a second path to the same
            // file does not replace it.
            m_inputs.try_emplace(*id, input);
        }
    }
}

bool RunLedger::claim(const QString& destination, const QString& input) {
    const auto target = idOf(destination);
    const QString place = PlaceOf(destination);
    const auto inputId = idOf(input);
    // The stat calls above run before the lock is taken; only the map lookups and changes are
    // guarded.
    const std::lock_guard lock(m_mutex);
    if (target) {
        if (const auto found = m_inputs.find(*target); found != m_inputs.end())
            throw Failure(QStringLiteral("Is an input of this run (%1); it is not overwritten")
                              .arg(QuotedName(found->second)));
    }
    if (place.isEmpty())
        return false; // a folder that is not there: writing fails on its own
    const auto [claim, fresh] = m_claims.try_emplace(place, Claim{input, inputId});
    if (fresh)
        return true;
    const Claim& earlier = claim->second;
    // Compares by identity when both inputs were found on disk, otherwise by their path text.
    const bool sameInput = earlier.inputId && inputId ? *earlier.inputId == *inputId : earlier.input == input;
    if (!sameInput)
        throw Failure(
            QStringLiteral("File exists: written in this run from %1").arg(QuotedName(earlier.input)));
    return false;
}

void RunLedger::release(const QString& destination) {
    const QString place = PlaceOf(destination);
    const std::lock_guard lock(m_mutex);
    // Erases whatever claim is held at that place, without checking which input made it.
    m_claims.erase(place);
}

} // namespace tessaline
