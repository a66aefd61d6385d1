// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

namespace tessaline {

double SystemClock::now() {
    // The timer starts on the first call, so times count from then; waits use only differences.
    static const QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(origin.nsecsElapsed()) / 1e9;
}

void SystemClock::processEvents(double maxSeconds) {
    // Rounds up to whole milliseconds and at least 1, so a request of 0.0004 seconds still waits 1
    // ms rather than returning at once.
    const int ms = std::max(1, int(std::ceil(maxSeconds * 1000)));
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void WaitSeconds(double seconds, Clock& clock) {
    if (!(seconds > 0))
        return;
    constexpr double kDay = 86400;
    const double start = clock.now();
    for (;;) {
        const double now = clock.now();
        double elapsed = now - start;
        // A time-of-day clock that passed midnight reads below start; adding a day makes start
        // 86399 and now 1 give 2 seconds.
        if (now < start)
            elapsed += kDay;
        if (elapsed >= seconds)
            return;
        // Asks only for the time still left, so events never run past when the wait is due.
        clock.processEvents(seconds - elapsed);
    }
}

void RunOnWorkerThread(const std::function<void()>& work) {
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so the loop quits on its own thread, also when the work ends before it runs.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // Thrown only after the join, so no joinable thread is destroyed while the exception unwinds.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tessaline
