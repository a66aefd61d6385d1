// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopSignals.h"

#include "ResultFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace tessaline {
namespace {

// The handler only tells the thread below which signal came: removing files takes a lock, which
// a handler may not.
int g_signalPipe[2] = {-1, -1};

extern "C" void passSignalOn(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &number, 1);
    errno = saved;
}

// Caught rather than ignored, so that programs started from here get the default action back.
extern "C" void letTheWriteFail(int) {}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

bool ignoredAtStart(int signal) {
    struct sigaction previous {};
    return ::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN;
}

[[noreturn]] void endBy(int signal, const std::function<void()>& beforeEnd) {
    if (beforeEnd)
        beforeEnd();
    // Held until the process is gone: no result is created or put in place after this.
    const auto hold = RemovePendingResultFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal); // only should the default action not end the process
}

} // namespace

void EndOnStopSignals(std::function<void()> beforeEnd) {
    install(SIGPIPE, letTheWriteFail);
    install(SIGXFSZ, letTheWriteFail);
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC) != 0)
        return;
    std::thread([beforeEnd = std::move(beforeEnd)] {
        unsigned char number = 0;
        while (::read(g_signalPipe[0], &number, 1) != 1) {
            if (errno != EINTR)
                return;
        }
        endBy(number, beforeEnd);
    }).detach();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (!ignoredAtStart(signal))
            install(signal, passSignalOn);
    }
}

} // namespace tessaline
