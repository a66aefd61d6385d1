// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtOpenFileDialog.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <vector>

#include <pwd.h>

namespace tessaline {
namespace {

// A name typed as "~/…" or "~user/…" starts in that home folder, as the dialog itself reads it.
QString withHomeFolder(const QString& name) {
    if (!name.startsWith(u'~'))
        return name;
    const qsizetype slash = name.indexOf(u'/');
    const QString user = name.mid(1, slash < 0 ? -1 : slash - 1);
    QString home;
    if (user.isEmpty()) {
        home = QDir::homePath();
    } else {
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (::getpwnam_r(QFile::encodeName(user).constData(), &entry, buffer.data(), buffer.size(), &found) ==
                0 &&
            found)
            home = QFile::decodeName(found->pw_dir);
    }
    if (home.isEmpty())
        return name;
    return slash < 0 ? home : home + name.mid(slash);
}

// The names in the dialog's file name box, where several stand in quotes ("a.csv" "b.csv") as
// the dialog writes them for a selection, as full paths in the dialog's folder.
QStringList typedFiles(const QFileDialog& dialog) {
    const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return {};
    const QString text = edit->text();
    QStringList names;
    if (!text.contains(u'"')) {
        names << text;
    } else {
        const QStringList tokens = text.split(u'"');
        for (qsizetype i = 1; i < tokens.size(); i += 2)
            names << tokens[i];
    }
    names.removeAll(QString());
    QStringList files;
    for (const QString& name : std::as_const(names))
        files << QDir::cleanPath(dialog.directory().absoluteFilePath(withHomeFolder(name)));
    return files;
}

} // namespace

QString QtOpenFileDialog::chooseFiles(QWidget* owner, const OpenFileRequest& request) {
    QFileDialog dialog(owner, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(QStringList{request.filter} + request.moreFilters);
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
    if (!request.namesMustExist) {
        // The dialog's own answer leaves out the typed names that do not exist whenever one of
        // them does; the box holds them all, and a selection made in the views too.
        if (const QStringList typed = typedFiles(dialog); !typed.isEmpty())
            return OpenDialogResultText(typed);
    }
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
