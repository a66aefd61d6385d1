// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupRoutines.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QStandardPaths>
#include <QtEndian>

namespace tessaline {

QString ApplicationTitleFor(const QString& productName) {
    QString title = productName;
    do {
        const qsizetype blank = title.lastIndexOf(QLatin1Char(' '));
        if (blank < 0)
            break;
        title.truncate(blank);
    } while (title.size() > 40);
    return title;
}

QString GetDesktopFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Many Linux desktops make no desktop folder; results then go to the home folder.
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    if (folder.isEmpty())
        throw Failure(QStringLiteral("Invalid procedure call or argument"));
    folder = QDir::toNativeSeparators(folder);
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

bool PathExists(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.lastModified().isValid();
}

std::optional<QCursor> LoadCursorFile(const QString& path) {
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    // A cursor file is an icon file of type 2 whose first entry holds the hot spot where an icon
    // keeps its planes and bit count.
    int hotX = -1;
    int hotY = -1;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(14);
        const auto word = [&](int at) { return qFromLittleEndian<quint16>(head.constData() + at); };
        if (head.size() == 14 && word(0) == 0 && word(2) == 2 && word(4) >= 1) {
            hotX = std::min<int>(word(10), image.width() - 1);
            hotY = std::min<int>(word(12), image.height() - 1);
        }
    }
    return QCursor(QPixmap::fromImage(image), hotX, hotY);
}

} // namespace tessaline
