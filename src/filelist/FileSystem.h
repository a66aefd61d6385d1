// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Failure.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <compare>
#include <vector>

namespace tessaline {

// File and folder attributes in the values that the folder scan and the admission rules compare
// with (16 directory, 2 hidden, …). This file system derives them from POSIX metadata in one
// place, LocalFileSystem::attributes():
//   directory      16    the path is a folder (following a symbolic link)
//   read-only       1    the owner may not write (the owner's write bit is clear)
//   hidden          2    the last name of the path begins with "."
//   system          4    never
//   archive        32    every regular file
//   reparse point 1024   the path itself is a symbolic link
enum FileAttribute : int {
    kAttributeReadOnly = 1,
    kAttributeHidden = 2,
    kAttributeSystem = 4,
    kAttributeDirectory = 16,
    kAttributeArchive = 32,
    kAttributeReparsePoint = 1024,
};

// A failure of the file system with the number that callers act on; the description stays in the
// platform's words.
class FileSystemFailure : public Failure {
public:
    enum Number : int {
        kOtherFailure = 0,
        kPermissionDenied = 70,
        kPathNotFound = 76,
    };

    FileSystemFailure(int number, QString description) : Failure(std::move(description)), m_number(number) {}
    int number() const noexcept { return m_number; }

private:
    int m_number;
};

// Throws a FileSystemFailure for the C library error `err` (errno): permission errors carry 70,
// a missing path or a path through something that is not a folder 76, anything else 0.
[[noreturn]] void ThrowFileSystemFailure(int err);

// What makes a folder the same folder, whatever path reaches it.
struct FolderId {
    quint64 device = 0;
    quint64 inode = 0;
    auto operator<=>(const FolderId&) const = default;
};

struct SubFolder {
    QString name; // the bare name
    FolderId id;
};

// How a file system takes names: in the 8-bit code page, which lacks most characters, or in
// Unicode, which lacks none.
enum class NameEncoding { CodePage, Unicode };

// What a file system takes as names. Lengths count the bytes of the names as the file system
// takes them (NativeLength).
struct NameRules {
    NameEncoding encoding = NameEncoding::Unicode;
    // A path of this many bytes or more leaves no room for the terminating NUL.
    qsizetype pathBytes = 0;
    // The longest name of one file or folder.
    qsizetype nameBytes = 0;
};

// The length in bytes of `path` as the local file system takes it.
qsizetype NativeLength(const QString& path);

// The file-system operations of the folder scan and the admission rules. Paths are full paths in
// the platform's form and may end in a separator. Listings come in name order without regard to
// letter case (names compared as upper case, code unit by code unit; names equal that way keep a
// case-sensitive order), never in the arbitrary order of the directory itself.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The attribute value of the file or folder at `path`. Throws FileSystemFailure.
    virtual int attributes(const QString& path) = 0;

    // True for the root folder of the file system.
    virtual bool isRootFolder(const QString& path) = 0;

    // The identity of the folder that `path` leads to. Throws FileSystemFailure.
    virtual FolderId folderId(const QString& path) = 0;

    // The folders inside `folder`, symbolic links to folders included. Throws FileSystemFailure:
    // 70 when the folder may not be listed, 76 when it does not exist (or is not a folder).
    virtual std::vector<SubFolder> subFolders(const QString& folder) = 0;

    // The names of the entries of `folder` that are not folders and match `pattern` (see
    // MatchesWildcard). Throws FileSystemFailure as subFolders() does.
    virtual QStringList fileNames(const QString& folder, QStringView pattern) = 0;

    // True when `path` is an existing file, following a symbolic link: false for a folder, for
    // anything that is not a regular file (a pipe would block whoever opened it), for a missing
    // path and for an empty one. Never throws.
    virtual bool isExistingFile(const QString& path) = 0;

    // The names that the file system takes.
    virtual NameRules nameRules() = 0;
};

// The operating system's file system.
class LocalFileSystem final : public FileSystem {
public:
    int attributes(const QString& path) override;
    bool isRootFolder(const QString& path) override;
    FolderId folderId(const QString& path) override;
    std::vector<SubFolder> subFolders(const QString& folder) override;
    QStringList fileNames(const QString& folder, QStringView pattern) override;
    bool isExistingFile(const QString& path) override;
    // Names in UTF-8, paths shorter than PATH_MAX (4096) bytes, names of at most NAME_MAX (255).
    NameRules nameRules() override;
};

// True when `name` matches the wildcard `pattern`, where "*" stands for any run of characters and
// "?" for one, letters compared without regard to case. As on Windows, a pattern that ends in
// ".*" also matches the names that match it without that ending, so "*.*" matches every name.
// Several patterns separated by ";" ("*.csv;*.csv.gz") match a name that any of them matches.
bool MatchesWildcard(QStringView name, QStringView pattern);

} // namespace tessaline
