// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Seams.h"
#include "support/RecordingReporter.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <ostream>
#include <vector>

namespace tessaline::test {

// Seams that record what the window asks and answer from queues; an empty queue gives the
// answer a user in a hurry gives (OK, No, cancel).

template <typename T> T nextAnswer(std::deque<T>& answers, T whenEmpty) {
    // Answers come first in, first out. An exhausted queue keeps returning `whenEmpty` and is
    // never refilled.
    if (answers.empty())
        return whenEmpty;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

// The four arguments of one MessageBoxes::show call, kept in call order in
// FakeMessageBoxes::shown.
struct ShownMessage {
    QString text;
    QString caption;
    MessageButtons buttons;
    MessageIcon icon;
};

class FakeMessageBoxes final : public MessageBoxes {
public:
    void setOwner(QWidget* window) override { owner = window; }
    MessageAnswer show(const QString& text, const QString& caption, MessageButtons buttons,
                       MessageIcon icon) override {
        // The message is recorded before onShow runs, so the callback sees it as shown.back() and
        // can inspect the window at the moment the message appears.
        shown.push_back({text, caption, buttons, icon});
        if (onShow)
            onShow(shown.back());
        // With no queued answer, a Yes/No question is answered No and every other button set is
        // answered Ok.
        return nextAnswer(answers, buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok);
    }
    // The texts of all shown messages, in the order they were shown.
    QStringList texts() const {
        QStringList t;
        for (const auto& m : shown)
            t << m.text;
        return t;
    }

    // Holds the window from the latest setOwner call, or null if none was made.
    QWidget* owner = nullptr;
    std::vector<ShownMessage> shown;
    std::deque<MessageAnswer> answers;
    std::function<void(const ShownMessage&)> onShow;
};

class FakeOpenFileDialog final : public OpenFileDialog {
public:
    QString chooseFiles(QWidget*, const OpenFileRequest& request) override {
        requests.push_back(request);
        // An empty string when no answer is queued, which the window treats as a cancelled dialog.
        return nextAnswer(answers, QString());
    }
    std::vector<OpenFileRequest> requests;
    std::deque<QString> answers;
};

class FakeFolderDialog final : public FolderDialog {
public:
    struct Request {
        QString title;
        QString initialFolder;
    };
    // Records the title and starting folder of each request. An empty queue answers an empty
    // string, the same as a cancel.
    QString BrowseForFolder(QWidget*, const QString& title, const QString& initialFolder) override {
        requests.push_back({title, initialFolder});
        return nextAnswer(answers, QString());
    }
    std::vector<Request> requests;
    std::deque<QString> answers;
};

class FakeDesktopShell final : public DesktopShell {
public:
    // Records each URL it is asked to open and opens nothing.
    void open(const QUrl& url) override { opened.push_back(url); }
    std::vector<QUrl> opened;
};

// Time moves only when the window lets events run; `onProcessEvents` sees the window mid-run.
class FakeClock final : public Clock {
public:
    double now() override { return seconds; }
    // Every call advances the clock by the whole `maxSeconds`, so a wait with a timeout runs out
    // after a fixed number of pauses. For example, processEvents(0.5) moves now() from 1000 to
    // 1000.5. onProcessEvents runs before Qt's pending events.
    void processEvents(double maxSeconds) override {
        seconds += maxSeconds;
        ++pauses;
        if (onProcessEvents)
            onProcessEvents();
        QCoreApplication::processEvents();
    }
    // Starts at a non-zero time, so values taken from now() are not zero.
    double seconds = 1000;
    int pauses = 0;
    std::function<void()> onProcessEvents;
};

class FakeRandomDraw final : public RandomDraw {
public:
    double fraction() override {
        // Every call is counted, including those answered by the 0.5 default once the queue is
        // empty.
        ++draws;
        return nextAnswer(fractions, 0.5);
    }
    std::deque<double> fractions;
    int draws = 0;
};

class FakeProcessEnd final : public ProcessEnd {
public:
    // Only counts the call. The test process keeps running, so a test can check `endings`.
    void endNow() override { ++endings; }
    int endings = 0;
};

struct FakeSeams {
    FakeMessageBoxes messages;
    RecordingReporter reporter;
    FakeOpenFileDialog openFileDialog;
    FakeFolderDialog folderDialog;
    FakeDesktopShell shell;
    FakeClock clock;
    FakeRandomDraw random;
    FakeProcessEnd processEnd;

    // Hands out pointers to the members, so this object must outlive the Seams and any window
    // built on them. The two paths are copied as given.
    Seams seams(const QString& settingsFile, const QString& programFolder) {
        Seams s;
        s.messages = &messages;
        s.reporter = &reporter;
        s.openFileDialog = &openFileDialog;
        s.folderDialog = &folderDialog;
        s.shell = &shell;
        s.clock = &clock;
        s.random = &random;
        s.processEnd = &processEnd;
        s.settingsFile = settingsFile;
        s.programFolder = programFolder;
        return s;
    }
};

} // namespace tessaline::test

namespace tessaline {

// An answer prints as its name in failure messages and in the names of the tests it is a case of.
inline void PrintTo(MessageAnswer answer, std::ostream* os) {
    *os << (answer == MessageAnswer::Ok ? "Ok" : answer == MessageAnswer::Yes ? "Yes" : "No");
}

} // namespace tessaline
