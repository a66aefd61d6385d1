// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderScan.h"

#include "AdmissionRules.h"

#include <cerrno>
#include <cstring>
#include <set>

namespace tessaline {
namespace {

constexpr int kHiddenSystemFolder = kAttributeDirectory | kAttributeSystem | kAttributeHidden;
constexpr int kHiddenSystemLinkedFolder = kHiddenSystemFolder | kAttributeReparsePoint;
constexpr int kHiddenFile = kAttributeHidden | kAttributeArchive;

QString untakenFolderName() {
    return QStringLiteral("The folder scan takes no folder name with \"?\" or a control character");
}

// One scan: each level of the tree is one call of scanLevel(), nested in the call for the level
// above, and all levels share the identities of the folders collected so far.
class FolderScan {
public:
    explicit FolderScan(const FolderScanContext& context)
        : m_context(context), m_rules(context.fileSystem.nameRules()) {}

    void collect(const QStringList& folders) {
        for (const QString& folder : folders) {
            try {
                m_collected.insert(m_context.fileSystem.folderId(folder));
            } catch (const Failure&) {
                // Not a folder that can be reached again.
            }
        }
    }

    void scanLevel(QStringList& folders, bool recurse) {
        ReportingProcedure proc(m_context.reporter, QString::fromUtf16(kFolderScanSource));
        QStringList found;
        // Until the first folder of the level is looked into, failures are reported; from then on
        // until the deeper levels are scanned, they only decide whether the folder stays.
        bool localRule = false;
        for (qsizetype i = 0; i < folders.size();) {
            const QString parent = folders[i];
            if (lookInto(proc, localRule, parent, found) == Outcome::Remove) {
                // The first entry with this text: the current one, unless an earlier one repeats it.
                folders.removeAt(folders.indexOf(parent));
                continue;
            }
            ++i;
        }

        proc.at(150);
        if (recurse && !found.isEmpty())
            scanLevel(found, true);

        for (const QString& entry : std::as_const(found)) {
            proc.at(154);
            if (IsFolder(entry) != true)
                continue;
            proc.at(156);
            yield();
            bool keep = false;
            proc.step(158, [&] { keep = passesFolderTest(entry); });
            if (keep)
                proc.step(160, [&] { folders.append(entry); });
        }
    }

private:
    enum class Outcome { Keep, Remove };

    void yield() const {
        if (m_context.yieldToEventLoop)
            m_context.yieldToEventLoop();
    }

    void leftOut(const QString& path, const QString& description) const {
        if (m_context.reportLeftOut)
            m_context.reportLeftOut(path, description);
    }

    // Root folders are looked into whatever their attributes say.
    bool passesFolderTest(const QString& path) const {
        FileSystem& fs = m_context.fileSystem;
        if (fs.isRootFolder(path))
            return true;
        const int value = fs.attributes(path);
        return value != kHiddenSystemFolder && value != kHiddenSystemLinkedFolder;
    }

    // Runs `body` as step `number` under the rule in force; returns whether it completed and sets
    // `outcome` when the local rule drops the folder.
    template <typename F>
    bool guarded(ReportingProcedure& proc, bool localRule, int number, const QString& folder,
                 Outcome& outcome, F&& body) {
        if (!localRule)
            return proc.step(number, std::forward<F>(body));
        proc.at(number);
        try {
            body();
            return true;
        } catch (const FileSystemFailure& failure) {
            if (failure.number() == FileSystemFailure::kPermissionDenied ||
                failure.number() == FileSystemFailure::kPathNotFound)
                outcome = Outcome::Remove;
            leftOut(folder, failure.description());
        } catch (const Failure& failure) {
            leftOut(folder, failure.description()); // passed over: the folder stays, not looked into
        } catch (const std::exception& e) {
            leftOut(folder, QString::fromLocal8Bit(e.what()));
        }
        return false;
    }

    Outcome lookInto(ReportingProcedure& proc, bool& localRule, const QString& parent, QStringList& found) {
        Outcome outcome = Outcome::Keep;
        // The length first: the system examines no path past its limit, so a folder found below
        // the limit's edge would otherwise look like one that is gone, and go unnamed.
        proc.at(110);
        if (NativeLength(parent) >= m_rules.pathBytes) {
            leftOut(parent, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
            return outcome;
        }
        proc.at(108);
        if (IsFolder(parent) != true)
            return outcome;
        bool passes = false;
        if (!guarded(proc, localRule, 112, parent, outcome, [&] { passes = passesFolderTest(parent); }))
            return outcome;
        proc.at(114);
        yield();
        proc.at(116);
        if (!passes)
            return outcome;
        localRule = true;
        guarded(proc, localRule, 118, parent, outcome, [&] {
            for (const SubFolder& sub : m_context.fileSystem.subFolders(parent)) {
                proc.at(120);
                yield();
                proc.at(124);
                if (NativeLength(sub.name) > m_rules.nameBytes) {
                    leftOut(parent + sub.name, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
                    continue;
                }
                proc.at(126);
                if (HasUnsafeCharacters(sub.name, m_rules.encoding)) {
                    leftOut(parent + sub.name, untakenFolderName());
                    continue;
                }
                proc.at(128);
                if (sub.name.contains(u'?')) {
                    leftOut(parent + sub.name, untakenFolderName());
                    continue;
                }
                proc.at(130);
                if (sub.name == u"." || sub.name == u"..")
                    continue;
                proc.at(134);
                // A folder met again (a link back up the tree) would be scanned again and again.
                if (!m_collected.insert(sub.id).second)
                    continue;
                found.append(parent + sub.name + m_context.separator);
            }
        });
        return outcome;
    }

    const FolderScanContext& m_context;
    const NameRules m_rules;
    std::set<FolderId> m_collected;
};

} // namespace

void GetSubDirectories2016(QStringList& folders, bool recurse, const FolderScanContext& context) {
    FolderScan scan(context);
    scan.collect(folders);
    scan.scanLevel(folders, recurse);
}

QStringList ListFilesInTree(const QString& folder, QStringView pattern, const FolderScanContext& context) {
    FileSystem& fs = context.fileSystem;
    const QChar sep = context.separator;
    QStringList folders{folder + sep};
    GetSubDirectories2016(folders, true, context);
    const qsizetype pathBytes = fs.nameRules().pathBytes;

    const auto leftOut = [&](const QString& path, const QString& description) {
        if (context.reportLeftOut)
            context.reportLeftOut(path, description);
    };
    QStringList paths;
    for (const QString& entry : std::as_const(folders)) {
        const QString dir = entry.chopped(1);
        QStringList names;
        try {
            names = fs.fileNames(dir + sep, pattern);
        } catch (const Failure& failure) {
            leftOut(dir, failure.description());
            continue;
        }
        for (const QString& name : std::as_const(names)) {
            if (name.startsWith(u'~'))
                continue;
            const QString path = dir + sep + name;
            if (!IsExistingFile(fs, path)) {
                // A dangling link, something that is no file to read (a pipe, a device), or a name
                // that takes the path past the system's limit.
                const int error = NativeLength(path) >= pathBytes ? ENAMETOOLONG : ENOENT;
                leftOut(path, IsFolder(path).has_value() ? QStringLiteral("Not a regular file")
                                                         : QString::fromLocal8Bit(std::strerror(error)));
                continue;
            }
            try {
                if (fs.attributes(path) == kHiddenFile)
                    continue;
            } catch (const Failure& failure) {
                leftOut(path, failure.description()); // gone since it was listed
                continue;
            }
            paths.append(CollapseDoubleBackslashes(path, sep));
            if (context.fileTaken)
                context.fileTaken(paths.constLast());
        }
    }
    return paths;
}

} // namespace tessaline
