/*
 * Checks WaitSeconds against a SteppingClock that moves a fixed tick on each processEvents call
 * and wraps at 86400 seconds. The final time and the count of pumps show how long the wait ran,
 * including across midnight, and the last test uses SystemClock with a real Qt timer.
 */
#include "Wait.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tessaline;

namespace {

// A time-of-day clock that moves only when events are let run.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(double start, double tick) : m_now(start), m_tick(tick) {}
    double now() override { return m_now; }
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

TEST(WaitSeconds, WaitsTheRequestedTimeAndLetsEventsRun) {
    SteppingClock clock(1000, 0.1);
    WaitSeconds(0.5, clock);
    EXPECT_NEAR(clock.now(), 1000.5, 1e-9);
    EXPECT_EQ(clock.pumps, 5);
}

// Starting 0.25 s before midnight with 0.05 s ticks, ten pumps wrap the time round to 0.25, and
// the wait counts the wrap as part of its 0.5 seconds.
TEST(WaitSeconds, RunsAcrossMidnight) {
    SteppingClock clock(86400 - 0.25, 0.05);
    WaitSeconds(0.5, clock);
    EXPECT_NEAR(clock.now(), 0.25, 1e-6);
    EXPECT_EQ(clock.pumps, 10);
}

TEST(WaitSeconds, NothingOrLessReturnsAtOnceWithoutEvents) {
    for (double seconds : {0.0, -1.0}) {
        SteppingClock clock(5, 1);
        WaitSeconds(seconds, clock);
        EXPECT_EQ(clock.pumps, 0);
    }
}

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

} // namespace
