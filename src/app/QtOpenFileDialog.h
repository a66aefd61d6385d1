// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Seams.h"

#include <QStringList>

namespace tessaline {

// The open-file dialog of the program: Qt's file dialog. When typed names need not exist it is
// Qt's own widget dialog, since the platform's dialogs refuse them once several files may be
// chosen.
class QtOpenFileDialog final : public OpenFileDialog {
public:
    QString chooseFiles(QWidget* owner, const OpenFileRequest& request) override;
};

// The dialog's result text for the chosen `files` (full paths, "/" separated as Qt gives them):
// empty for none, the one path, or the first file's folder followed, for each file, by a NUL and
// its name relative to that folder. Paths use the platform's separator.
QString OpenDialogResultText(const QStringList& files);

} // namespace tessaline
