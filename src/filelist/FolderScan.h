// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ErrorReport.h"
#include "FileSystem.h"
#include "Paths.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace tessaline {

// The error source of the folder scan's reports.
inline constexpr char16_t kFolderScanSource[] = u"in Wrenfield2021/08/31.AddFolder.GetSubDirectories2016 ";

// The files that adding a folder of inputs takes.
inline constexpr char16_t kCsvFilePattern[] = u"*.csv";

// What a folder scan works with. The scan runs on the calling thread and calls
// `yieldToEventLoop` (when set) before it looks into a folder, before each subfolder it takes and
// before it keeps each folder found, so that a window stays responsive during a long scan.
struct FolderScanContext {
    FileSystem& fileSystem;
    ErrorReporter& reporter;
    std::function<void()> yieldToEventLoop;
    QChar separator = kNativeSeparator;
    // When set, told of what the scan passes over without a report: each folder it does not look
    // into (it cannot be listed or examined, its path is too long, or its name breaks a rule below)
    // and each matching name in a folder that is not a file it can take, with the path and why.
    std::function<void(const QString& path, const QString& description)> reportLeftOut = {};
    // When set, told of each file that ListFilesInTree() takes, as soon as it is taken.
    std::function<void(const QString& path)> fileTaken = {};
};

// Extends `folders`, a collection of folder paths each ending in the separator, with every folder
// below them, level by level: on return it holds its former entries followed by the folders one
// level below them (the subfolders of the first entry in listing order, then those of the
// second, …), then those two levels below, and so on.
//
// The limits are the file system's own (FileSystem::nameRules()). Left out, with everything below
// them: folders whose attribute value is exactly 22 or 1046 (unless a root); subfolders whose
// names are longer than the file system's longest name, contain "?" or a character that
// HasUnsafeCharacters() refuses for the file system's encoding; and a folder that is the same
// folder (device and inode) as one already collected in this scan, as a symbolic link back up the
// tree would make it. A folder whose path has no room left for the terminating NUL is kept but
// not looked into, and so is an entry that is excluded itself. An entry whose subfolders cannot be listed
// because permission is denied (70) or its path is not found (76) is removed from `folders`; any
// other failure while a level is being walked is passed over. A failure before the first folder
// of a level is looked into, or while the folders found are being kept, is reported to the
// context's reporter with kFolderScanSource and its step, and the scan goes on.
//
// `recurse` false collects only the level below the entries.
void GetSubDirectories2016(QStringList& folders, bool recurse, const FolderScanContext& context);

// The files of the tree at `folder` whose names match `pattern` ("*.csv", "*.*"), as full paths:
// folder by folder in the order of GetSubDirectories2016(), within a folder in the order of
// ListFilesInFolder(). Names that begin with "~" are left out, and so are files that are hidden
// and nothing else (attribute value exactly 34) or that cannot be examined. Each path is
// folder, separator and name with doubled separators collapsed, so `folder` may end in the
// separator or not. Nothing is kept between calls: scanning a tree twice gives every file twice.
QStringList ListFilesInTree(const QString& folder, QStringView pattern, const FolderScanContext& context);

} // namespace tessaline
