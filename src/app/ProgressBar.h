// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProgressBar>
#include <QString>

namespace tessaline {

// A progress bar that holds a floating-point percentage from 0 to 100 and shows a line of text of
// the program's choosing in place of Qt's formatted percentage.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setPercent(double percent);
    double percent() const { return m_percent; }
    // Moves the bar on to `percent`, never back.
    void advanceTo(double percent);

    void setCaption(const QString& caption);
    const QString& caption() const { return m_caption; }

    QString text() const override { return m_caption; }

private:
    static constexpr int kStepsPerPercent = 1000;
    double m_percent = 0;
    QString m_caption;
};

} // namespace tessaline
