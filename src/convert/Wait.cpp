/*
 * Waits a number of seconds against a Clock while still letting events be handled. WaitSeconds
 * polls the clock and hands each remaining stretch to processEvents(), which SystemClock serves
 * with a timed local event loop, or a plain sleep when no application object exists.
 */
#include "Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tessaline {

double SystemClock::now() {
    // Created on the first call, so the returned seconds count from that call.
    static const QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(origin.nsecsElapsed()) / 1e9;
}

void SystemClock::processEvents(double maxSeconds) {
    // Rounds up and waits at least 1 ms: a remainder of 0.0004 s still waits 1 ms instead of
    // spinning.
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
    // Written as a negation so that NaN also returns at once.
    if (!(seconds > 0))
        return;
    constexpr double kDay = 86400;
    const double start = clock.now();
    for (;;) {
        const double now = clock.now();
        double elapsed = now - start;
        // A reading below the start counts as one day's wrap: a start of 86399.5 and a reading of
        // 0.5 give 1 s elapsed.
        if (now < start)
            elapsed += kDay;
        if (elapsed >= seconds)
            return;
        clock.processEvents(seconds - elapsed);
    }
}

} // namespace tessaline
