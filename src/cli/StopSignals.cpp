#include "StopSignals.h"

#include "ResultFile.h"

#include <atomic>
#include <csignal>

namespace tessaline {
namespace {

std::atomic<int> g_stopSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// The first signal lets the files under way finish; a second one ends the process at once,
// removing the results still being written (a long file, or standard input from a terminal, would
// otherwise keep it waiting).
extern "C" void noteStopSignal(int signal) {
    int none = 0;
    if (g_stopSignal.compare_exchange_strong(none, signal))
        return;
    RemovePendingResultFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void InstallStopHandlers() {
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = noteStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

int StopSignal() noexcept {
    return g_stopSignal.load();
}

int EndBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return 128 + signal;
}

} // namespace tessaline
