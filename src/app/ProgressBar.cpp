// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressBar.h"

#include <QtMath>

#include <algorithm>

namespace tessaline {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    // A thousand steps per percent keep fractions visible: 37.5 percent becomes value 37500 of
    // 100000.
    setRange(0, 100 * kStepsPerPercent);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void ProgressBar::setPercent(double percent) {
    m_percent = percent;
    // m_percent keeps the value unclamped for advanceTo to compare; only the bar is clamped, so
    // 120 shows full.
    setValue(qRound(std::clamp(percent, 0.0, 100.0) * kStepsPerPercent));
}

void ProgressBar::advanceTo(double percent) {
    if (percent > m_percent)
        setPercent(percent);
}

void ProgressBar::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

} // namespace tessaline
