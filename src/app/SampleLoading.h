// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Scramble.h"
#include "Seams.h"
#include "SettingsStore.h"

#include <QString>

namespace tessaline {

class InputList;

// "Load Sample/Example Files": appends to `list`, in the recorded order, every sample path recorded
// at start-up that still exists and that no entry holds exactly yet (letter case counts); then
// asks, under `caption`, whether to open the sample folder, and on Yes has the desktop shell open
// it as a file URL. Files added to the folder after recording are not loaded; recorded ones gone
// since are skipped without a message. `yield` runs before each character that is unscrambled.
// Throws Failure when the stored list cannot be unscrambled; nothing is added or asked then.
void LoadSampleFiles(InputList& list, const SettingsStore& settings, const Seams& seams,
                     const QString& caption, const YieldToEvents& yield = {});

} // namespace tessaline
