// SPDX-License-Identifier: GPL-3.0-or-later
#include "InputPaths.h"

#include "Console.h"
#include "FileNames.h"
#include "FolderScan.h"
#include "Paths.h"

#include <utility>

namespace tessaline {
namespace {

// The files that a folder PATH stands for: CSV files, plain or compressed.
constexpr char16_t kInputFilePattern[] = u"*.csv;*.csv.gz;*.csv.zst;*.csv.bz2;*.csv.xz";

// A path of the folder scan as the user would write it: no doubled or final separators.
QString displayedScanPath(const QString& path) {
    QString clean = CollapseDoubleBackslashes(path, u'/');
    if (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    return QuotedName(clean);
}

} // namespace

void ScanReporter::leftOut(const QString& path, const QString& description) {
    failed(displayedScanPath(path) + QStringLiteral(": ") + description);
}

void ScanReporter::failed(const QString& message) {
    ++m_failures;
    Print(m_err, QStringLiteral("tessaline-convert: %1\n").arg(message));
}

void AddInputs(const QStringList& paths, FileSystem& fs, ScanReporter& reporter, BatchConversion& batch) {
    FolderScanContext scan{fs, reporter, {}, u'/'};
    scan.reportLeftOut = [&](const QString& path, const QString& description) {
        reporter.leftOut(path, description);
    };
    qsizetype taken = 0;
    scan.fileTaken = [&](const QString& file) {
        ++taken;
        batch.add({file});
    };
    // The files named on the command line are inputs from the start: a result converted before
    // one of them comes up (x.csv before x.json) must not replace it.
    QStringList named;
    for (const QString& path : paths) {
        if (path != u"-")
            named << path;
    }
    batch.protect(named);
    for (const QString& path : paths) {
        if (path == u"-") {
            batch.add({path, true});
        } else if (IsFolder(path) == true) {
            reporter.setRoot(path);
            const qsizetype before = std::exchange(taken, 0);
            const int failuresBefore = reporter.failures();
            ListFilesInTree(path, QStringView(kInputFilePattern), scan);
            // A folder that gives nothing to convert, and told of no failure, is most likely the
            // wrong folder.
            if (taken == 0 && reporter.failures() == failuresBefore)
                reporter.failed(QStringLiteral("no .csv files in %1").arg(displayedScanPath(path)));
            taken += before;
        } else {
            batch.add({path});
        }
    }
}

} // namespace tessaline
