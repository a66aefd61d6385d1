#include "QtOpenFileDialog.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace tessaline {

QString QtOpenFileDialog::chooseFiles(QWidget* owner, const OpenFileRequest& request) {
    QFileDialog dialog(owner, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(request.filter);
    if (request.namesMustExist) {
        dialog.setFileMode(request.multipleSelection ? QFileDialog::ExistingFiles
                                                     : QFileDialog::ExistingFile);
    } else {
        // Only the "any file" mode takes a typed name that does not exist, and it lets one file
        // be chosen; its views are made to take several, and typed names in quotes are several.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (request.multipleSelection) {
            for (const char* name : {"listView", "treeView"}) {
                if (auto* view = dialog.findChild<QAbstractItemView*>(QLatin1String(name)))
                    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
            }
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return OpenDialogResultText(dialog.selectedFiles());
}

QString OpenDialogResultText(const QStringList& files) {
    if (files.isEmpty())
        return {};
    if (files.size() == 1)
        return QDir::toNativeSeparators(files.front());
    const QDir folder = QFileInfo(files.front()).absoluteDir();
    QString result = QDir::toNativeSeparators(folder.absolutePath());
    for (const QString& file : files)
        result += QChar(0) + QDir::toNativeSeparators(folder.relativeFilePath(file));
    return result;
}

} // namespace tessaline
