#include "StopSignals.h"

#include <atomic>
#include <csignal>

namespace tessaline {
namespace {

std::atomic<int> g_stopSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void noteStopSignal(int signal) {
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, signal);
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
