// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ErrorReport.h"

#include <QString>

#include <vector>

namespace tessaline::test {

// Records every error report instead of showing it.
class RecordingReporter final : public ErrorReporter {
public:
    // One call's arguments, kept in call order.
    struct Report {
        QString source;
        int step;
        QString description;
    };
    // Appends the report instead of showing anything, so tests can inspect it afterwards.
    void showErrorReport(const QString& source, int step, const QString& description) override {
        reports.push_back({source, step, description});
    }
    // Only the steps, in the order reported, so tests can compare whole sequences.
    std::vector<int> steps() const {
        std::vector<int> s;
        for (const auto& r : reports)
            s.push_back(r.step);
        return s;
    }
    std::vector<Report> reports;
};

} // namespace tessaline::test
