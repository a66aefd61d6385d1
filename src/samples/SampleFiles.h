// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"
#include "Paths.h"
#include "Scramble.h"
#include "SettingsStore.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tessaline {

// The setting that holds the recorded sample list, scrambled with kSampleListKey.
inline constexpr QStringView kSnapshotSetting = u"Snapshot";

// The folder of the bundled sample files: `programFolder`, `sep` and "Samples". Built the same
// way every time, never normalised, so that recording and loading name the same paths.
QString SampleFolder(const QString& programFolder, QChar sep = kNativeSeparator);

// Lists the sample folder now and stores the full paths of its files (hidden ones included,
// folders left out), in listing order joined by "|" and scrambled, under kSnapshotSetting. A
// missing or empty folder stores the empty text, so that the next start records again. A path
// character that the 8-bit code page lacks is stored as "?". `yield` runs before each character
// that is scrambled.
// Throws Failure("Overflow") when the joined list is too long to scramble; nothing is stored then.
void RecordSampleFiles(FileSystem& fs, SettingsStore& settings, const QString& programFolder,
                       const YieldToEvents& yield = {}, QChar sep = kNativeSeparator);

// The paths recorded under kSnapshotSetting, unscrambled (with `yield` before each character) and
// split at every "|", empty parts kept; the empty text gives none. An absent setting reads as the
// text "False", whose one part names no sample. Throws Failure("Overflow") for a stored text too
// long to unscramble.
QStringList RecordedSampleFiles(const SettingsStore& settings, const YieldToEvents& yield = {});

} // namespace tessaline
