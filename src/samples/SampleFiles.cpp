// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleFiles.h"

#include "AdmissionRules.h"

namespace tessaline {
namespace {

// Separator between the recorded paths in the stored text.
constexpr QChar kListSeparator = u'|';

} // namespace

QString SampleFolder(const QString& programFolder, QChar sep) {
    // Example: "/opt/app" with "/" gives "/opt/app/Samples". A folder that already ends in the
    // separator gets a second one.
    return programFolder + sep + QStringLiteral("Samples");
}

void RecordSampleFiles(FileSystem& fs, SettingsStore& settings, const QString& programFolder,
                       const YieldToEvents& yield, QChar sep) {
    const QString folder = SampleFolder(programFolder, sep);
    // The listing gives bare names, and the loop below turns each into folder, separator and name.
    QStringList paths = ListFilesInFolder(fs, folder, u"*.*", sep);
    for (QString& name : paths)
        name.prepend(folder + sep);
    settings.WriteSetting(kSnapshotSetting.toString(),
                          ScrambleText(paths.join(kListSeparator), kSampleListKey, yield));
}

QStringList RecordedSampleFiles(const SettingsStore& settings, const YieldToEvents& yield) {
    const QString stored = settings.ReadSetting(kSnapshotSetting.toString(), BooleanSettingText(false));
    const QString plain = UnscrambleText(stored, kSampleListKey, yield);
    if (plain.isEmpty())
        return {};
    // KeepEmptyParts turns "a||b" into three parts, the middle one empty, so the count matches
    // what was joined.
    return plain.split(kListSeparator, Qt::KeepEmptyParts);
}

} // namespace tessaline
