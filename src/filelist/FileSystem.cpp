// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystem.h"

#include "FileNames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tessaline {

void ThrowFileSystemFailure(int err) {
    // Every errno except the permission and missing-path ones becomes kOtherFailure; strerror's
    // text still tells the cause.
    int number = FileSystemFailure::kOtherFailure;
    if (err == EACCES || err == EPERM)
        number = FileSystemFailure::kPermissionDenied;
    else if (err == ENOENT || err == ENOTDIR)
        number = FileSystemFailure::kPathNotFound;
    throw FileSystemFailure(number, QString::fromLocal8Bit(std::strerror(err)));
}

namespace {

// The path without its final separators; the root keeps its one.
QString withoutFinalSeparators(const QString& path) {
    qsizetype end = path.size();
    // Stops at one character, so "///" becomes "/" and "/a//" becomes "/a".
    while (end > 1 && path[end - 1] == u'/')
        --end;
    return path.first(end);
}

QString lastName(const QString& path) {
    const QString trimmed = withoutFinalSeparators(path);
    // With no separator lastIndexOf gives -1 and mid(0) is the whole name; "/a/b/" gives "b".
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

enum class Links { Follow, DoNotFollow };

struct stat statusOrThrow(const QString& path, Links links) {
    // An empty path fails as a missing one instead of reaching stat().
    if (path.isEmpty())
        ThrowFileSystemFailure(ENOENT);
    struct stat st {};
    const QByteArray name = EncodeFileName(path);
    const int rc = links == Links::Follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    // errno is read straight after the failed call, before anything else can change it.
    if (rc != 0)
        ThrowFileSystemFailure(errno);
    return st;
}

bool sameLetter(QChar a, QChar b) {
    // Upper cases make "a" match "A"; the plain equality spares the conversion for identical
    // characters.
    return a == b || a.toUpper() == b.toUpper();
}

// One character of a name: a surrogate pair counts as one.
qsizetype characterLength(QStringView text, qsizetype at) {
    // A high surrogate at the end, or not followed by a low one, counts as one unit.
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

// Matches left to right and, on a mismatch, backtracks to the last "*", letting it take one more
// character of the name. "abc" against "a*c": "a" matches, "*" records starN 1, "b" fails against
// "c", backtracking sets n to 2, and "c" matches.
bool matchesPlainWildcard(QStringView name, QStringView pattern) {
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starP = -1; // the last "*" seen, and where in the name it began to match
    qsizetype starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == u'?') {
            ++p;
            n += characterLength(name, n);
        } else if (p < pattern.size() && sameLetter(pattern[p], name[n])) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

QString listingKey(const QString& name) {
    QString key = name;
    for (QChar& c : key)
        c = c.toUpper();
    return key;
}

// Sorts anything with a name (through `nameOf`) into the listing order.
template <typename T, typename NameOf> void sortInListingOrder(std::vector<T>& items, NameOf nameOf) {
    // Each key is computed once per item rather than in every comparison.
    std::vector<std::pair<QString, T>> keyed;
    keyed.reserve(items.size());
    for (T& item : items)
        keyed.emplace_back(listingKey(nameOf(item)), std::move(item));
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        // Names with equal keys fall back to the case-sensitive order: "README" comes before
        // "Readme", since "E" sorts below "e".
        return nameOf(a.second) < nameOf(b.second);
    });
    items.clear();
    for (auto& [key, item] : keyed)
        items.push_back(std::move(item));
}

struct DirCloser {
    // Lets unique_ptr close the folder on every exit, a thrown failure included.
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Calls `onEntry(name, stat of what it leads to)` for each entry of `folder` except "." and
// "..", after `accept(name)` allows it. An entry that the folder lists as neither a folder nor a
// link, which saves examining it, or that cannot be examined (a dangling link), is passed with no
// status.
template <typename Accept, typename OnEntry>
void forEachEntry(const QString& folder, Accept accept, OnEntry onEntry) {
    if (folder.isEmpty())
        ThrowFileSystemFailure(ENOENT);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(EncodeFileName(folder).constData()));
    if (!dir)
        ThrowFileSystemFailure(errno);
    const int fd = ::dirfd(dir.get());
    for (;;) {
        // readdir() returns null both at the end and on an error; only the cleared errno tells
        // them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                ThrowFileSystemFailure(errno);
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QString name = DecodeFileName(entry->d_name);
        if (!accept(name))
            continue;
        const bool noFolder =
            entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN;
        struct stat st {};
        // Flags 0 make fstatat() follow a link, so a link to a folder reports as a folder.
        const bool known = !noFolder && ::fstatat(fd, entry->d_name, &st, 0) == 0;
        onEntry(name, known ? &st : nullptr);
    }
}

} // namespace

int LocalFileSystem::attributes(const QString& path) {
    // Without its final separators, so that a link is examined, not what it leads to.
    const QString trimmed = withoutFinalSeparators(path);
    const struct stat own = statusOrThrow(trimmed, Links::DoNotFollow);

    int value = 0;
    struct stat target = own;
    if (S_ISLNK(own.st_mode)) {
        value |= kAttributeReparsePoint;
        // A dangling link is a reparse point and nothing else.
        if (::stat(EncodeFileName(trimmed).constData(), &target) != 0)
            target.st_mode = 0;
    }
    // For a link these test the target: a link to a folder gives 16 | 1024.
    if (S_ISDIR(target.st_mode))
        value |= kAttributeDirectory;
    if (S_ISREG(target.st_mode))
        value |= kAttributeArchive;
    // A dangling link has st_mode 0 here and must not count as read-only.
    if (target.st_mode != 0 && (target.st_mode & S_IWUSR) == 0)
        value |= kAttributeReadOnly;
    const QString name = lastName(trimmed);
    // "." and ".." begin with a dot but are not hidden names.
    if (name.startsWith(u'.') && name != u"." && name != u"..")
        value |= kAttributeHidden;
    return value;
}

bool LocalFileSystem::isRootFolder(const QString& path) {
    // Only paths made entirely of "/", such as "/" or "//", count as the root.
    return !path.isEmpty() && std::all_of(path.begin(), path.end(), [](QChar c) { return c == u'/'; });
}

FolderId LocalFileSystem::folderId(const QString& path) {
    // Follows links, so a link and its target share one identity, which lets the scan know a
    // folder it met before.
    const struct stat st = statusOrThrow(path, Links::Follow);
    return {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

std::vector<SubFolder> LocalFileSystem::subFolders(const QString& folder) {
    std::vector<SubFolder> found;
    forEachEntry(
        folder, [](const QString&) { return true; },
        [&](const QString& name, const struct stat* st) {
            // A null status covers plain files and entries that cannot be examined, so dangling
            // links are dropped while links to folders stay.
            if (st && S_ISDIR(st->st_mode))
                found.push_back({name, {static_cast<quint64>(st->st_dev), static_cast<quint64>(st->st_ino)}});
        });
    sortInListingOrder(found, [](const SubFolder& s) -> const QString& { return s.name; });
    return found;
}

QStringList LocalFileSystem::fileNames(const QString& folder, QStringView pattern) {
    std::vector<QString> found;
    forEachEntry(
        folder, [&](const QString& name) { return MatchesWildcard(name, pattern); },
        [&](const QString& name, const struct stat* st) {
            // Everything not known to be a folder stays: plain files, dangling links, pipes and
            // devices; isExistingFile() sorts them out later.
            if (!st || !S_ISDIR(st->st_mode))
                found.push_back(name);
        });
    sortInListingOrder(found, [](const QString& name) -> const QString& { return name; });
    return QStringList(found.begin(), found.end());
}

bool LocalFileSystem::isExistingFile(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat st {};
    // stat() follows a link; only a regular file passes.
    return ::stat(EncodeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

NameRules LocalFileSystem::nameRules() {
    return {NameEncoding::Unicode, PATH_MAX, NAME_MAX};
}

qsizetype NativeLength(const QString& path) {
    // Counts encoded bytes, so a name of multibyte characters is longer than its QString size.
    return EncodeFileName(path).size();
}

bool MatchesWildcard(QStringView name, QStringView patterns) {
    // Each ";"-separated pattern is tried in turn, and the first match ends the search.
    for (const QStringView pattern : patterns.tokenize(u';')) {
        if (matchesPlainWildcard(name, pattern) ||
            (pattern.endsWith(u".*") && matchesPlainWildcard(name, pattern.chopped(2))))
            return true;
    }
    return false;
}

} // namespace tessaline
