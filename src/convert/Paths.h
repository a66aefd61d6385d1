// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>
#include <QStringView>

#include <optional>

namespace tessaline {

// The separator of this platform's paths. Every path routine takes the separator as a parameter,
// so the Windows form ("\\") is served, and tested, on every platform.
inline const QChar kNativeSeparator = QDir::separator();

// The text after the last separator; the whole path when it has none; empty when it ends in one.
QString GetFileName(QStringView path, QChar sep = kNativeSeparator);

// The text up to and including the last separator; empty when there is none. Throws Failure
// ("Overflow") when that separator stands beyond position 32767.
QString GetFolderPart(QStringView path, QChar sep = kNativeSeparator);

// The name without its last dot and what follows, when that dot is not the first character.
// Throws Failure ("Overflow") when that dot stands beyond position 32767.
QString RemoveExtension(QStringView name);

// True for an existing folder, false for anything else that exists, no value when the file
// system cannot report on the path (missing, empty, invalid).
std::optional<bool> IsFolder(const QString& path);

// Doubled separators made single, pairs found left to right (three in a row become two). A
// leading run is kept as the platform reads it: in the Windows form a run of two or more becomes
// exactly two (a network path) and a single one stays single; in the POSIX form any leading run
// becomes one "/".
QString CollapseDoubleBackslashes(QStringView path, QChar sep = kNativeSeparator);

} // namespace tessaline
