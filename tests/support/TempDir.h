// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tessaline::test {

// A temporary folder that a test fills with files of known bytes.
class TempDir {
public:
    // If the temporary folder cannot be made, the test records a failure but goes on.
    TempDir() { EXPECT_TRUE(m_dir.isValid()); }

    QString path() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString write(const QString& name, const QByteArray& bytes) const {
        const QString file = path(name);
        // Makes any subfolders that `name` contains first, so "sub/a.txt" can be opened.
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        // A failed open records a test failure naming the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write(bytes);
        return file;
    }

    static QByteArray read(const QString& file) {
        QFile f(file);
        // An unreadable file gives a marker text instead of empty bytes, so a comparison against
        // expected content still fails readably.
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }

private:
    // Removed with its contents when the TempDir is destroyed.
    QTemporaryDir m_dir;
};

// Bytes shown with escapes, so a failed comparison reads as text.
inline std::string Escaped(const QByteArray& bytes) {
    std::string out;
    for (char c : bytes) {
        // Unsigned, so bytes from 0x80 up compare as 128–255 rather than as negative values.
        const auto b = static_cast<unsigned char>(c);
        // A line feed shows as "\n" followed by a real line break.
        if (b == '\r')
            out += "\\r";
        else if (b == '\n')
            out += "\\n\n";
        else if (b == '\t')
            out += "\\t";
        else if (b < 0x20 || b >= 0x7F) {
            // Other control bytes and bytes from 0x7F up become "\xNN"; for example, 0xE9 gives
            // "\xE9".
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else
            out += c;
    }
    return out;
}

} // namespace tessaline::test
