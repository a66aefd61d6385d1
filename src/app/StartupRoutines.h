// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QString>

#include <optional>

namespace tessaline {

// The product name, shown as the window caption.
inline constexpr char16_t kProductName[] = u"Tessaline";

// The program's icon, built into it as a resource.
inline constexpr char16_t kProgramIcon[] = u":/icons/tessaline.svg";

// The vendor's home page, opened on about one start in a hundred.
inline constexpr char16_t kHomePage[] = u"https://quillmere.example/";

// The caption of the message boxes that name none of their own: the product name cut before its
// last blank, again while longer than 40 characters. A name without a blank stays whole.
QString ApplicationTitleFor(const QString& productName);

// The user's desktop folder and the separator; the home folder and the separator when the desktop
// folder does not exist. Throws Failure when there is neither.
QString GetDesktopFolder();

// True when the file system can report the last-modified time of the file or folder at `path`;
// never fails.
bool PathExists(const QString& path);

// A pointer loaded from a cursor or icon file (".cur", ".ico"), with a cursor file's hot spot;
// nothing when the file cannot be read as an image.
std::optional<QCursor> LoadCursorFile(const QString& path);

} // namespace tessaline
