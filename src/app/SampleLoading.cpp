// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleLoading.h"

#include "AdmissionRules.h"
#include "InputList.h"
#include "SampleFiles.h"
#include "StartupRoutines.h"

#include <QUrl>

namespace tessaline {

void LoadSampleFiles(InputList& list, const SettingsStore& settings, const Seams& seams,
                     const QString& caption, const YieldToEvents& yield) {
    const QStringList recorded = RecordedSampleFiles(settings, yield);
    // Read after unscrambling: the events that ran meanwhile may have changed the list.
    QStringList listed = list.texts();
    for (const QString& path : recorded) {
        if (PathExists(path) && !ListContainsPath(listed, path)) {
            list.append(path);
            listed << path;
        }
    }

    const MessageAnswer answer = seams.messages->show(
        QStringLiteral("Would you like this software to open the folder where these sample files are "
                       "stored (so that you can view them before working with them)?"),
        caption, MessageButtons::YesNo, MessageIcon::None);
    if (answer != MessageAnswer::Yes)
        return;
    // A file URL, not a command line: whatever the folder's name holds stays part of the name.
    const QChar sep = kNativeSeparator;
    seams.shell->open(QUrl::fromLocalFile(SampleFolder(seams.programFolder, sep) + sep));
}

} // namespace tessaline
