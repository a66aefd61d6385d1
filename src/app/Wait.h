// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace tessaline {

// The clock that waits read, and the way they let the event loop run meanwhile. Production uses
// SystemClock; tests hand in a clock that they move themselves.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds, from 0 up to (not including) 86400 for a clock that falls back to 0 at midnight;
    // a monotonic clock may count on past that.
    virtual double now() = 0;
    // Lets pending events run, for at most `maxSeconds`.
    virtual void processEvents(double maxSeconds) = 0;
};

// A monotonic clock; processEvents runs the thread's event loop until the time is up or it has
// nothing left to do, so a wait does not spin.
class SystemClock final : public Clock {
public:
    double now() override;
    void processEvents(double maxSeconds) override;
};

// Returns once `seconds` have passed on `clock`, letting events run meanwhile. A wait that runs
// across midnight on a time-of-day clock ends after the requested time, neither earlier nor a
// day later. Zero or less returns at once without letting events run.
void WaitSeconds(double seconds, Clock& clock);

// Runs `work` on a thread of its own and returns once it has finished, letting this thread's
// events run meanwhile as SystemClock does during a wait, so that a window repaints and answers
// while the work goes on. `work` must touch nothing that those events may touch. A failure that
// escapes `work` is thrown again here. Without an application object `work` runs on this thread.
void RunOnWorkerThread(const std::function<void()>& work);

} // namespace tessaline
