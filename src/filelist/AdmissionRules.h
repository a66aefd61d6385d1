// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"
#include "Paths.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tessaline {

// The small routines by which files enter the input list. None of them throws; each reaches the
// files only through `fs`.

// True when the file system cannot report the attributes of `path` (file or folder alike): a
// missing, empty or malformed path. The open dialog refuses such a path with
// BadCharactersMessage().
bool NameHasBadCharacters(FileSystem& fs, const QString& path);

// The message for a path that NameHasBadCharacters() refuses: the path, two carriage returns and
// the sentence.
QString BadCharactersMessage(const QString& path);

// True when `path` is an existing file (not a folder).
bool IsExistingFile(FileSystem& fs, const QString& path);

// The bare names of the existing files in `folder` that match `pattern` ("*" and "?", letter
// case ignored), hidden and read-only files included, folders left out, in the listing order of
// FileSystem. `folder` may end in `sep` or not; the names are the same. A folder that cannot be
// listed, or holds no such file, gives an empty list.
QStringList ListFilesInFolder(FileSystem& fs, const QString& folder, QStringView pattern,
                              QChar sep = kNativeSeparator);

// True when `name` has a "?" of its own, a control character (below 32, or from 127 to 159), or
// a character that the 8-bit code page holds at a code from 127 to 159 (such as "€"). A file
// system that takes names in the code page (`encoding`) sees a character that the page lacks as
// "?", so there such a character counts too; on a Unicode file system it is a character like any
// other. False for empty text.
bool HasUnsafeCharacters(QStringView name, NameEncoding encoding);

// True when one of `texts` equals `path` exactly, letter case included.
bool ListContainsPath(const QStringList& texts, QStringView path);

} // namespace tessaline
