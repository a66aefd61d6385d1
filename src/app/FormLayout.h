// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputList.h"
#include "ProgressBar.h"

#include <QFont>
#include <QGroupBox>
#include <QLatin1String>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QtMath>
#include <QWidget>

#include <type_traits>

// How the window places and dresses its controls: positions in twips as the layout was drawn,
// and the fonts and colours it was drawn with.

namespace tessaline::layout {

inline constexpr int kTwipsPerPixel = 15;

inline int pixels(int twips) {
    return qRound(double(twips) / kTwipsPerPixel);
}

// Left, top, width and height in twips, as pixels.
inline QRect twips(int left, int top, int width, int height) {
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

inline QFont arialBold(double points) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

inline void setBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A new control named `name` in `parent`, at `geometry`, with its caption.
template <typename Control>
Control* place(QWidget* parent, const char* name, const QRect& geometry, const QString& caption = {}) {
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    if constexpr (std::is_same_v<Control, QGroupBox>)
        control->setTitle(caption);
    else if constexpr (!std::is_same_v<Control, ProgressBar> && !std::is_same_v<Control, InputList>)
        control->setText(caption);
    return control;
}

} // namespace tessaline::layout
