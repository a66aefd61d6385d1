// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BatchConversion.h"
#include "ErrorReport.h"
#include "FileSystem.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace tessaline {

// Prints the failures of the folder scan as "tessaline-convert: PATH: DESCRIPTION" and counts
// them. The scan's own reports name the folder that was given.
class ScanReporter final : public ErrorReporter {
public:
    explicit ScanReporter(std::FILE* err) : m_err(err) {}
    void setRoot(const QString& root) { m_root = root; }
    void showErrorReport(const QString&, int, const QString& description) override {
        leftOut(m_root, description);
    }
    void leftOut(const QString& path, const QString& description);
    void failed(const QString& message);
    int failures() const noexcept { return m_failures; }

private:
    std::FILE* m_err;
    QString m_root;
    int m_failures = 0;
};

// Adds the inputs that the PATH arguments stand for to `batch`: a file as given, a folder as its
// tree's CSV files (".csv", plain or compressed), each as soon as the scan takes it, "-" as
// standard input.
void AddInputs(const QStringList& paths, FileSystem& fs, ScanReporter& reporter, BatchConversion& batch);

} // namespace tessaline
