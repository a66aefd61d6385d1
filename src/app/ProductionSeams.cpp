// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProductionSeams.h"

#include "MessageBoxReporter.h"
#include "QtOpenFileDialog.h"
#include "ResultFile.h"
#include "Wait.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QTime>

#include <cstdio>
#include <cstdlib>

namespace tessaline {
namespace {

class QtMessageBoxes final : public MessageBoxes {
public:
    void setOwner(QWidget* owner) override { m_owner = owner; }
    MessageAnswer show(const QString& text, const QString& caption, MessageButtons buttons,
                       MessageIcon icon) override {
        // The texts break lines with CR LF and with a lone CR; a label breaks only at LF.
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QMessageBox box(
            icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, caption, shown,
            buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
            m_owner ? m_owner.data() : QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        default:
            return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
        }
    }

private:
    QPointer<QWidget> m_owner;
};

class QtFolderDialog final : public FolderDialog {
public:
    QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder) override {
        // Qt opens where any of its file dialogs was last when the folder is empty or gone; the
        // home folder is a start that does not depend on what the user did before.
        const QString start = QFileInfo(initialFolder).isDir() ? initialFolder : QDir::homePath();
        return QDir::toNativeSeparators(
            QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly));
    }
};

class QtDesktopShell final : public DesktopShell {
public:
    void open(const QUrl& url) override { QDesktopServices::openUrl(url); }
};

class TimeSeededRandom final : public RandomDraw {
public:
    double fraction() override {
        QRandomGenerator generator(quint32(QTime::currentTime().msecsSinceStartOfDay()));
        return generator.generateDouble();
    }
};

class ImmediateProcessEnd final : public ProcessEnd {
public:
    [[noreturn]] void endNow() override {
        // Every setting was stored when it changed; nothing is left to save. A result being written
        // is abandoned: its destination keeps what it held.
        const auto hold = RemovePendingResultFiles();
        std::fflush(nullptr);
        std::_Exit(EXIT_SUCCESS);
    }
};

} // namespace

struct ProductionSeams::Parts {
    QtMessageBoxes messages;
    MessageBoxReporter reporter{messages};
    QtOpenFileDialog openFileDialog;
    QtFolderDialog folderDialog;
    QtDesktopShell shell;
    SystemClock clock;
    TimeSeededRandom random;
    ImmediateProcessEnd processEnd;
};

ProductionSeams::ProductionSeams() : m_parts(std::make_unique<Parts>()) {
    m_seams.messages = &m_parts->messages;
    m_seams.reporter = &m_parts->reporter;
    m_seams.openFileDialog = &m_parts->openFileDialog;
    m_seams.folderDialog = &m_parts->folderDialog;
    m_seams.shell = &m_parts->shell;
    m_seams.clock = &m_parts->clock;
    m_seams.random = &m_parts->random;
    m_seams.processEnd = &m_parts->processEnd;
    m_seams.programFolder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

ProductionSeams::~ProductionSeams() = default;

} // namespace tessaline
