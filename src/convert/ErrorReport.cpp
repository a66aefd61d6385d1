// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorReport.h"

namespace tessaline {

QString ErrorReportText(const QString& source, int step, const QString& description) {
    return description + QStringLiteral("\r\n") + source + QStringLiteral("at line ") +
           QString::number(step) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") +
           QString::fromUtf16(kSupportAddress);
}

void ReportQueue::showErrorReport(const QString& source, int step, const QString& description) {
    m_reports.push_back({source, step, description});
}

void ReportQueue::showAll(ErrorReporter& reporter) {
    // Moving the list out and clearing the member leaves a definitely empty queue and a list that
    // the loop's calls cannot change.
    const std::vector<Report> reports = std::move(m_reports);
    m_reports.clear();
    for (const Report& report : reports)
        reporter.showErrorReport(report.source, report.step, report.description);
}

void ReportingProcedure::report(const QString& description) {
    // Counted before the report is shown, so failures() includes it even if the reporter throws.
    ++m_failures;
    m_reporter.showErrorReport(m_source, m_step, description);
}

} // namespace tessaline
