// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageBoxReporter.h"

namespace tessaline {

// The box offers only OK, so its answer is dropped; it belongs to the owner m_messages was given.
void MessageBoxReporter::showErrorReport(const QString& source, int step, const QString& description) {
    m_messages.show(ErrorReportText(source, step, description), QStringLiteral("Application Error"),
                    MessageButtons::Ok, MessageIcon::Warning);
}

} // namespace tessaline
