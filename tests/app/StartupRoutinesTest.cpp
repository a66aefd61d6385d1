// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartupRoutines.h"
#include "FakeSeams.h"
#include "MessageBoxReporter.h"
#include "ProductionSeams.h"
#include "ProgressBar.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace tessaline::test {
namespace {

// The cases require that a name containing a space always lose its last word, then further words
// while more than forty characters remain; a name without a space stays whole. The 64-character
// name first drops "all", and keeps dropping words until "An application name that runs well past"
// remains, 39 characters, since adding " forty" back would make 45.
TEST(ApplicationTitleFor, CutsTheLastWordUntilFortyCharactersRemain) {
    const char* cases[][2] = {
        {"Tessaline", "Tessaline"},
        {"Quick Tidy Data File Tool", "Quick Tidy Data File"},
        {"Two Words", "Two"},
        {"Trailing blank ", "Trailing blank"},
        {"An application name that runs well past forty characters in all",
         "An application name that runs well past"},
        {"Averyveryveryveryveryveryveryveryverylongword and more",
         "Averyveryveryveryveryveryveryveryverylongword"},
        {"", ""},
    };
    // The streamed name identifies the failing case.
    for (const auto& [name, title] : cases)
        EXPECT_EQ(ApplicationTitleFor(QLatin1String(name)), QLatin1String(title)) << name;
}

// A missing path, an empty path, a name that exists nowhere on disk and a path below a file all
// give false rather than an error.
TEST(PathExists, TrueForFilesAndFoldersFalseForEverythingElse) {
    TempDir dir;
    const QString file = dir.write(QStringLiteral("f.txt"), "x");
    EXPECT_TRUE(PathExists(file));
    EXPECT_TRUE(PathExists(dir.path()));
    EXPECT_FALSE(PathExists(dir.path(QStringLiteral("missing"))));
    EXPECT_FALSE(PathExists(QString()));
    EXPECT_FALSE(PathExists(QStringLiteral("\x01\x02")));
    EXPECT_FALSE(PathExists(file + QStringLiteral("/below-a-file")));
}

// HOME points at a fresh folder; with no Desktop in it, the home folder itself comes back, always
// ending in a separator, and once home/Desktop exists it is preferred.
TEST(GetDesktopFolder, TheDesktopFolderOrWithoutOneTheHomeFolderWithTheSeparator) {
    TempDir dir;
    const QString home = QDir::toNativeSeparators(dir.path(QStringLiteral("home")));
    QDir().mkpath(home);
    const ScopedEnvironmentVariable homeVariable("HOME", QFile::encodeName(home));
    EXPECT_EQ(GetDesktopFolder(), home + QDir::separator());
    QDir().mkpath(dir.path(QStringLiteral("home/Desktop")));
    EXPECT_EQ(GetDesktopFolder(), home + QDir::separator() + QStringLiteral("Desktop") + QDir::separator());

    // With HOME set to the root, the result is a single separator, not a doubled one.
    const ScopedEnvironmentVariable rootAsHome("HOME", "/");
    EXPECT_EQ(GetDesktopFolder(), QString(QDir::separator()));
}

// Content that is no image and a missing file both give an empty optional.
TEST(LoadCursorFile, NothingForAFileThatIsNoImage) {
    TempDir dir;
    EXPECT_FALSE(LoadCursorFile(dir.write(QStringLiteral("HAND-M.CUR"), "text, not a cursor")).has_value());
    EXPECT_FALSE(LoadCursorFile(dir.path(QStringLiteral("missing.cur"))).has_value());
}

// Each shipped pointer must load as a 32 by 32 image with a transparent corner and an opaque pixel
// at its hot spot.
TEST(LoadCursorFile, TheShippedPointersAreDrawnOnATransparentGround) {
    const struct {
        const char* file;
        QPoint hotSpot;
    } pointers[] = {
        {"HAND-M.CUR", QPoint(8, 0)}, // the tip of the finger
        {"drag.ico", QPoint(16, 16)}, // an icon file has none; the middle
    };
    for (const auto& pointer : pointers) {
        const std::optional<QCursor> cursor =
            LoadCursorFile(QStringLiteral(TESSALINE_SOURCE_DIR "/packaging/") + QLatin1String(pointer.file));
        ASSERT_TRUE(cursor.has_value()) << pointer.file;
        EXPECT_EQ(cursor->hotSpot(), pointer.hotSpot) << pointer.file;
        const QImage image = cursor->pixmap().toImage();
        EXPECT_EQ(image.size(), QSize(32, 32)) << pointer.file;
        EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0) << pointer.file;
        EXPECT_EQ(qAlpha(image.pixel(pointer.hotSpot)), 255) << pointer.file;
    }
}

// The report text is the error, CRLF, the location with "at line N", then the closing request
// after "\r\r"; it is captioned "Application Error" with a warning icon and an Ok button.
TEST(MessageBoxReporter, ShowsTheReportAsAWarningWithOkOnly) {
    FakeMessageBoxes boxes;
    MessageBoxReporter reporter(boxes);
    reporter.showErrorReport(QStringLiteral("in Quartzbay2021/08/31.Form1.PushButton7_Click "), 170,
                             QStringLiteral("No such file or directory"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("No such file or directory\r\nin Quartzbay2021/08/31.Form1."
                             "PushButton7_Click at line 170\r\rPlease email screenshot of this "
                             "message to support@quillmere.example"));
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Application Error"));
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Warning);
}

// show() blocks in the modal box's own loop, so the zero-delay timer fires inside it, records the
// box's parent and accepts the box so that show() returns; the parent must be the owner, not the
// active window.
TEST(ProductionMessageBoxes, ABoxBelongsToItsOwnerWhileAnotherWindowIsActive) {
    const ProductionSeams production;
    QWidget owner;
    QWidget other;
    owner.show();
    other.show();
    QApplication::setActiveWindow(&other);
    production.seams().messages->setOwner(&owner);
    QWidget* parent = nullptr;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            parent = box->parentWidget();
            box->accept();
        }
    });
    production.seams().messages->show(QStringLiteral("Done."), QStringLiteral("Tessaline"),
                                      MessageButtons::Ok, MessageIcon::None);
    EXPECT_EQ(parent, &owner);
}

// The percent is kept as a double, not rounded, and the caption is shown exactly as given, with
// "%p" and "%v" left unreplaced.
TEST(ProgressBar, HoldsTheFractionalPercentAndShowsItsOwnText) {
    ProgressBar bar;
    bar.setPercent(100 / 3.0);
    bar.setCaption(QStringLiteral("Processing: 50%p %v.csv"));
    EXPECT_DOUBLE_EQ(bar.percent(), 100 / 3.0);
    EXPECT_EQ(bar.text(), QStringLiteral("Processing: 50%p %v.csv"));
    EXPECT_NEAR(double(bar.value()) / bar.maximum(), 1 / 3.0, 1e-4);
    // At 100 percent the integer value reaches the maximum exactly.
    bar.setPercent(100);
    EXPECT_EQ(bar.value(), bar.maximum());
}

} // namespace
} // namespace tessaline::test
