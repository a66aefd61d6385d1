#include "RunLedger.h"

#include "Failure.h"
#include "FileNames.h"

#include <QFile>

#include <sys/stat.h>

namespace tessaline {

std::optional<RunLedger::FileId> RunLedger::idOf(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
#ifdef _WIN32
    struct _stat64 st {};
    if (::_wstat64(reinterpret_cast<const wchar_t*>(path.utf16()), &st) != 0)
        return std::nullopt;
#else
    struct stat st {};
    if (::stat(EncodeFileName(path).constData(), &st) != 0)
        return std::nullopt;
#endif
    return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

void RunLedger::addInputs(const QStringList& inputs) {
    for (const QString& input : inputs) {
        if (const auto id = idOf(input)) {
            const std::lock_guard lock(m_mutex);
            m_inputs.insert(*id);
            m_inputNames.try_emplace(*id, input);
        }
    }
}

void RunLedger::checkDestination(const QString& destination, const QString& input) const {
    const auto target = idOf(destination);
    if (!target)
        return;
    const std::lock_guard lock(m_mutex);
    if (m_inputs.count(*target) != 0)
        throw Failure(QStringLiteral("Is an input of this run (%1); it is not overwritten")
                          .arg(m_inputNames.at(*target)));
    const auto result = m_results.find(*target);
    if (result == m_results.end())
        return;
    const auto& [earlierInput, earlierId] = result->second;
    const auto inputId = idOf(input);
    const bool sameInput = earlierId && inputId ? *earlierId == *inputId : earlierInput == input;
    if (!sameInput)
        throw Failure(QStringLiteral("File exists: written in this run from %1").arg(earlierInput));
}

void RunLedger::recordResult(const QString& destination, const QString& input) {
    const auto target = idOf(destination);
    if (!target)
        return;
    const auto inputId = idOf(input);
    const std::lock_guard lock(m_mutex);
    m_results[*target] = {input, inputId};
}

} // namespace tessaline
