// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeSeams.h"
#include "Form1.h"
#include "InputList.h"
#include "ProgressBar.h"
#include "SettingsStore.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtEndian>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tessaline::test {

// A cursor file: an icon file of type 2 whose entry carries the hot spot.
inline QByteArray CursorFileBytes(int hotX, int hotY) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "ico"));
    QByteArray bytes = buffer.data();
    qToLittleEndian<quint16>(2, bytes.data() + 2);
    qToLittleEndian<quint16>(quint16(hotX), bytes.data() + 10);
    qToLittleEndian<quint16>(quint16(hotY), bytes.data() + 12);
    return bytes;
}

// The real window on a settings file and a program folder of its own, with fake seams.
class Form1Test : public testing::Test {
protected:
    Form1Test() {
        QDir().mkpath(programFolder);
        QDir().mkpath(desktopFolder);
    }

    // Stores a value before the window starts, as an earlier run would have.
    void store(const QString& key, const QString& value) {
        SettingsStore(settingsFile).WriteSetting(key, value);
    }
    // The stored value, "<absent>" when there is none.
    QString stored(const QString& key) const {
        return SettingsStore(settingsFile).ReadSetting(key, QStringLiteral("<absent>"));
    }

    Form1& start() {
        form = std::make_unique<Form1>(fakes.seams(settingsFile, programFolder));
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    template <typename Control> Control* control(const char* name) const {
        auto* found = form->findChild<Control*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QRadioButton* option(int number) const {
        return control<QRadioButton>(QStringLiteral("Option%1").arg(number).toLatin1().constData());
    }
    // Which of Option1 … Option7 are selected, as "1000010".
    QString selectedOptions() const {
        QString s;
        for (int n = 1; n <= 7; ++n)
            s += option(n)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    QLineEdit* text1() const { return control<QLineEdit>("Text1"); }
    QLineEdit* text2() const { return control<QLineEdit>("Text2"); }
    InputList* list() const { return control<InputList>("ListView1"); }
    ProgressBar* progressBar() const { return control<ProgressBar>("ProgressBar1"); }
    void click(const char* name) const { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

    TempDir dir;
    QString settingsFile = dir.path(QStringLiteral("config/Quillmere/Tessaline.conf"));
    QString programFolder = QDir::toNativeSeparators(dir.path(QStringLiteral("program")));
    // The user's home folder, with a desktop folder in it unless a test takes that away.
    QString homeFolder = QDir::toNativeSeparators(dir.path(QStringLiteral("home")));
    QString desktopFolder = QDir::toNativeSeparators(dir.path(QStringLiteral("home/Desktop")));
    ScopedEnvironmentVariable home{"HOME", QFile::encodeName(homeFolder)};
    FakeSeams fakes;
    std::unique_ptr<Form1> form;
};

} // namespace tessaline::test
