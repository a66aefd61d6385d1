// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ErrorReport.h"
#include "Seams.h"

namespace tessaline {

// The window's error report: the report text in a box captioned "Application Error", with the
// warning icon and OK only.
class MessageBoxReporter final : public ErrorReporter {
public:
    explicit MessageBoxReporter(MessageBoxes& messages) : m_messages(messages) {}
    void showErrorReport(const QString& source, int step, const QString& description) override;

private:
    MessageBoxes& m_messages;
};

} // namespace tessaline
