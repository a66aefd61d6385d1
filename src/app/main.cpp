// SPDX-License-Identifier: GPL-3.0-or-later
// tessaline: the window that converts lists of delimited text files to JSON.

#include "Form1.h"
#include "ProductionSeams.h"
#include "StandardDescriptors.h"
#include "StopSignals.h"

#include <QApplication>

int main(int, char* argv[]) {
    if (!tessaline::OpenClosedStandardDescriptors())
        return 1;
    // Like closing the window: the results being written are removed, every destination stays as
    // it was.
    tessaline::EndOnStopSignals();
    // Command-line arguments are ignored, Qt's own among them.
    int argc = 1;
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QApplication::setApplicationName(QStringLiteral("Tessaline"));
    // Desktops that take a window's icon from its desktop entry find it by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaline"));
    const tessaline::ProductionSeams seams;
    tessaline::Form1 form(seams.seams());
    form.show();
    return QApplication::exec();
}
