// SPDX-License-Identifier: GPL-3.0-or-later
// The program's folder picker itself: Qt's dialog, opened offscreen and read before it is closed.

#include "ProductionSeams.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace tessaline::test {
namespace {

class QtFolderDialogTest : public testing::Test {
protected:
    QtFolderDialogTest() {
        QDir().mkpath(home);
        QDir().mkpath(elsewhere);
        QDir().mkpath(stored);
    }

    // The folder that the picker shows first when asked to start at `initialFolder`; the picker
    // is cancelled then.
    QString shownFirst(const QString& initialFolder) {
        QString shown;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                shown = QDir::toNativeSeparators(dialog->directory().absolutePath());
                dialog->reject();
            }
        });
        const QString chosen =
            seams.seams().folderDialog->BrowseForFolder(nullptr, QStringLiteral("Pick"), initialFolder);
        EXPECT_TRUE(chosen.isEmpty());
        return shown;
    }

    TempDir dir;
    QString home = QDir::toNativeSeparators(dir.path(QStringLiteral("home")));
    QString elsewhere = QDir::toNativeSeparators(dir.path(QStringLiteral("elsewhere")));
    QString stored = QDir::toNativeSeparators(dir.path(QStringLiteral("stored")));
    ScopedEnvironmentVariable homeVariable{"HOME", QFile::encodeName(home)};
    ProductionSeams seams;
};

TEST_F(QtFolderDialogTest, StartsAtTheGivenFolderOrHomeButNeverWhereADialogWasLast) {
    // Another dialog of the program went elsewhere; Qt remembers that folder for the next one.
    {
        QFileDialog other;
        other.setDirectory(elsewhere);
    }
    EXPECT_EQ(shownFirst(stored), stored);
    EXPECT_EQ(shownFirst(QString()), home);
    EXPECT_EQ(shownFirst(dir.path(QStringLiteral("gone"))), home);
    EXPECT_EQ(shownFirst(stored + QDir::separator()), stored) << "a folder ending in a separator";
}

} // namespace
} // namespace tessaline::test
