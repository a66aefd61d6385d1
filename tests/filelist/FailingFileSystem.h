// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"

#include <QDir>
#include <QHash>
#include <QString>

#include <optional>

namespace tessaline::test {

// The real file system, with answers that a test sets for particular paths: attribute values
// that Linux never gives (system folders), root folders, and failures with a chosen number, which
// a test running as root could not provoke with permission bits; and name rules of another file
// system. Paths match whether they end in
// a separator or not.
class FailingFileSystem final : public FileSystem {
public:
    void setAttributes(const QString& path, int value) { m_attributes[key(path)] = value; }
    void failAttributes(const QString& path, int number) { m_attributeFailures[key(path)] = number; }
    void failListing(const QString& folder, int number) { m_listingFailures[key(folder)] = number; }
    void setRoot(const QString& path) { m_roots[key(path)] = true; }
    void setNameRules(const NameRules& rules) { m_nameRules = rules; }

    int attributes(const QString& path) override {
        throwIfSet(m_attributeFailures, path);
        if (const auto it = m_attributes.constFind(key(path)); it != m_attributes.cend())
            return *it;
        return m_real.attributes(path);
    }
    bool isRootFolder(const QString& path) override {
        return m_roots.contains(key(path)) || m_real.isRootFolder(path);
    }
    FolderId folderId(const QString& path) override { return m_real.folderId(path); }
    std::vector<SubFolder> subFolders(const QString& folder) override {
        throwIfSet(m_listingFailures, folder);
        return m_real.subFolders(folder);
    }
    QStringList fileNames(const QString& folder, QStringView pattern) override {
        throwIfSet(m_listingFailures, folder);
        return m_real.fileNames(folder, pattern);
    }
    bool isExistingFile(const QString& path) override { return m_real.isExistingFile(path); }
    NameRules nameRules() override { return m_nameRules.value_or(m_real.nameRules()); }

private:
    static QString key(const QString& path) { return QDir::cleanPath(path); }

    static void throwIfSet(const QHash<QString, int>& failures, const QString& path) {
        if (const auto it = failures.constFind(key(path)); it != failures.cend())
            throw FileSystemFailure(*it, QStringLiteral("Failure %1").arg(*it));
    }

    LocalFileSystem m_real;
    QHash<QString, int> m_attributes;
    QHash<QString, int> m_attributeFailures;
    QHash<QString, int> m_listingFailures;
    QHash<QString, bool> m_roots;
    std::optional<NameRules> m_nameRules;
};

} // namespace tessaline::test
