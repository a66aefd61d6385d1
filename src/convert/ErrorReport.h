// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Failure.h"

#include <QString>

#include <exception>
#include <new>
#include <vector>

namespace tessaline {

// Where users are asked to send a screenshot of an error report.
inline constexpr char16_t kSupportAddress[] = u"support@quillmere.example";

// The text of an error report: the description, CR LF, the source (it begins with "in " and ends
// with a blank), "at line " and the step, two CRs, and the request to e-mail a screenshot.
QString ErrorReportText(const QString& source, int step, const QString& description);

// Shows an error report and returns when the user has closed it. The window shows a message box;
// the command line prints a line; tests record.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void showErrorReport(const QString& source, int step, const QString& description) = 0;
};

// Keeps the reports of a procedure that runs where nothing may be shown (a worker thread), to be
// shown later in their order by the thread that may show them. Not for two threads at once.
class ReportQueue final : public ErrorReporter {
public:
    void showErrorReport(const QString& source, int step, const QString& description) override;
    // Hands every kept report to `reporter`, oldest first, and keeps none.
    void showAll(ErrorReporter& reporter);

private:
    struct Report {
        QString source;
        int step;
        QString description;
    };
    std::vector<Report> m_reports;
};

// A reporting procedure: it numbers its steps 100, 102, 104 …, and a failure inside a step
// becomes one report with the procedure's source and its current step, after which the
// procedure goes on with the next step. Inside a loop that is one report per failing pass.
class ReportingProcedure {
public:
    ReportingProcedure(ErrorReporter& reporter, QString source)
        : m_reporter(reporter), m_source(std::move(source)) {}

    const QString& source() const noexcept { return m_source; }

    // The last numbered step begun; 0 before the first.
    int currentStep() const noexcept { return m_step; }
    // Marks the start of a numbered statement inside a step that is running.
    void at(int step) noexcept { m_step = step; }
    int& currentStepRef() noexcept { return m_step; }

    // Runs `body` as step `number`. A Failure (or other exception) thrown by it, or by a routine
    // that it calls, is reported with the current step, which `body` may have moved on with at();
    // returns whether the step completed.
    template <typename F> bool step(int number, F&& body) {
        m_step = number;
        try {
            body();
            return true;
        } catch (const Failure& failure) {
            report(failure.description());
        } catch (const std::bad_alloc&) {
            report(QStringLiteral("Out of memory"));
        } catch (const std::exception& e) {
            report(QString::fromLocal8Bit(e.what()));
        }
        return false;
    }

    // Reports `description` at the current step, as a failed step would.
    void report(const QString& description);

    int failures() const noexcept { return m_failures; }

private:
    ErrorReporter& m_reporter;
    QString m_source;
    int m_step = 0;
    int m_failures = 0;
};

} // namespace tessaline
