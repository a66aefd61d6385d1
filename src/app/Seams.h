// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace tessaline {

class Clock;
class ErrorReporter;

// Everything through which the window reaches the user or the system outside itself. The program
// passes the Qt versions (ProductionSeams); tests pass fakes that record what was asked and answer
// from a queue.

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Warning };
enum class MessageAnswer { Ok, Yes, No };

// Modal message boxes. The text is the program's own (it may hold CR and LF); the box shows it as
// plain text.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // The window that the boxes belong to: each is modal to it and shown over it, also while the
    // user works in another program. Until one is set, a box belongs to the active window.
    virtual void setOwner(QWidget* owner) = 0;
    virtual MessageAnswer show(const QString& text, const QString& caption, MessageButtons buttons,
                               MessageIcon icon) = 0;
};

// The open-file dialog. Returns the dialog's result text: empty when cancelled, one full path when
// one file was chosen, otherwise the folder (no final separator unless it is a root) followed, for
// each chosen name, by a NUL character and the name.
struct OpenFileRequest {
    QString title;
    QString filter;          // as Qt writes it: "CSV Files (*.csv)"
    QStringList moreFilters; // offered after `filter`, in this order
    bool multipleSelection = false;
    bool namesMustExist = true;
};
class OpenFileDialog {
public:
    virtual ~OpenFileDialog() = default;
    virtual QString chooseFiles(QWidget* owner, const OpenFileRequest& request) = 0;
};

// The folder dialog: only folders can be chosen, `initialFolder` is preselected when it exists.
// Returns the chosen folder's full path as given (a root keeps its separator), or empty on cancel.
class FolderDialog {
public:
    virtual ~FolderDialog() = default;
    virtual QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder) = 0;
};

// The desktop shell: opens a web page or a folder in the user's own program for it.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    virtual void open(const QUrl& url) = 0;
};

// A uniform random fraction in [0, 1), freshly seeded from the time of day.
class RandomDraw {
public:
    virtual ~RandomDraw() = default;
    virtual double fraction() = 0;
};

// Ends the process when the window closes: at once, abandoning any command under way.
class ProcessEnd {
public:
    virtual ~ProcessEnd() = default;
    virtual void endNow() = 0;
};

// What the window is constructed with. The pointers are not owned and must outlive the window.
struct Seams {
    MessageBoxes* messages = nullptr;
    ErrorReporter* reporter = nullptr;
    OpenFileDialog* openFileDialog = nullptr;
    FolderDialog* folderDialog = nullptr;
    DesktopShell* shell = nullptr;
    Clock* clock = nullptr;
    RandomDraw* random = nullptr;
    ProcessEnd* processEnd = nullptr;
    // The settings file; empty for the user's own store.
    QString settingsFile;
    // The folder that holds the program, where its optional resources lie.
    QString programFolder;
};

} // namespace tessaline
