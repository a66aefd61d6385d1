// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderScan.h"

#include <QString>
#include <QStringList>

class QMimeData;

namespace tessaline {

// The files that dragging onto the input list adds.

// Every file of a dropped folder's tree is taken, whatever its type.
inline constexpr char16_t kAnyFilePattern[] = u"*.*";

// The dropped paths, in the order of the drag data, when `data` is a list of local files; empty
// when it offers no such list (text, web links, or local files mixed with anything else).
QStringList DroppedFileList(const QMimeData& data);

// The entries that one dropped path adds. A folder adds its tree's files as ListFilesInTree()
// with kAnyFilePattern gives them; anything else is added exactly as dropped, with no test of
// its type, its name or its characters. A path whose attributes cannot be read adds nothing.
QStringList EntriesForDroppedPath(const QString& path, const FolderScanContext& context);

} // namespace tessaline
