// SPDX-License-Identifier: GPL-3.0-or-later
#include "Wait.h"

#include "Failure.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace tessaline;

namespace {

// A time-of-day clock that moves only when events are let run.
class SteppingClock final : public Clock {
public:
    // The time is kept in seconds of the day and advances by `tick` on each processEvents call,
    // wrapping at 86400.
    explicit SteppingClock(double start, double tick) : m_now(start), m_tick(tick) {}
    double now() override { return m_now; }
    // The argument is ignored; `pumps` counts the calls so tests can see how often WaitSeconds let
    // events run.
    void processEvents(double) override {
        ++pumps;
        m_now += m_tick;
        if (m_now >= 86400)
            m_now -= 86400;
    }
    int pumps = 0;

private:
    double m_now;
    double m_tick;
};

// 0.5 s at 0.1 s per pump takes five pumps, from 1000.1 to 1000.5.
TEST(WaitSeconds, WaitsTheRequestedTimeAndLetsEventsRun) {
    SteppingClock clock(1000, 0.1);
    WaitSeconds(0.5, clock);
    EXPECT_NEAR(clock.now(), 1000.5, 1e-9);
    EXPECT_EQ(clock.pumps, 5);
}

// Starting 0.25 s before midnight, ten pumps of 0.05 s pass 86400 and wrap to 0.25, so the wait
// must count the wrap as elapsed time.
TEST(WaitSeconds, RunsAcrossMidnight) {
    SteppingClock clock(86400 - 0.25, 0.05);
    WaitSeconds(0.5, clock);
    EXPECT_NEAR(clock.now(), 0.25, 1e-6);
    EXPECT_EQ(clock.pumps, 10);
}

// Zero and negative requests return without a single pump.
TEST(WaitSeconds, NothingOrLessReturnsAtOnceWithoutEvents) {
    for (double seconds : {0.0, -1.0}) {
        SteppingClock clock(5, 1);
        WaitSeconds(seconds, clock);
        EXPECT_EQ(clock.pumps, 0);
    }
}

// A 10 ms timer must fire within a 100 ms wait on the real clock, and the wait lasts at least 100
// ms.
TEST(WaitSeconds, SystemClockDeliversEventsDuringTheWait) {
    SystemClock clock;
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    WaitSeconds(0.1, clock);
    EXPECT_TRUE(fired);
    EXPECT_GE(elapsed.elapsed(), 100);
}

TEST(RunOnWorkerThread, EventsRunWhileTheWorkGoesOn) {
    // The work waits for a timer that only the event loop of this thread can fire; the bound keeps
    // a loop that never runs from hanging the test.
    std::promise<void> timerFired;
    std::future<void> fired = timerFired.get_future();
    QTimer::singleShot(0, [&] { timerFired.set_value(); });
    bool firedDuringTheWork = false;
    std::thread::id workThread;
    // The work records its own thread id, which must differ from the caller's thread.
    RunOnWorkerThread([&] {
        workThread = std::this_thread::get_id();
        firedDuringTheWork = fired.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    });
    EXPECT_TRUE(firedDuringTheWork);
    EXPECT_NE(workThread, std::this_thread::get_id());
}

TEST(RunOnWorkerThread, AFailureOfTheWorkIsThrownHere) {
    // A Failure thrown on the worker is rethrown in the caller, and the next call still runs its
    // work.
    EXPECT_THROW(RunOnWorkerThread([] { throw Failure(QStringLiteral("Disk full")); }), Failure);
    bool ran = false;
    RunOnWorkerThread([&] { ran = true; });
    EXPECT_TRUE(ran) << "a failure leaves nothing behind for the next work";
}

} // namespace
