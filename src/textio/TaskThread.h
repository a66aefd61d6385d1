// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tessaline {

// One thread that runs the same task each time start() asks, for work handed off a buffer at a
// time (a write behind, a read ahead) without starting a thread per buffer. The thread starts at
// the first start() and ends with this object, which first waits for the run under way.
//
// One run at a time: start() only after the previous run was waited for (finish() or wait()).
// The owner and the task share no state while a run is under way, and all that the task wrote is
// seen by the owner once finish() returns.
class TaskThread {
public:
    explicit TaskThread(std::function<void()> task) : m_task(std::move(task)) {}
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    void start();
    // Whether a run was started and not yet waited for.
    bool pending() const noexcept { return m_pending; }
    // Waits for the run under way, if any, and rethrows what it threw.
    void finish();
    // As finish(), dropping what the run threw.
    void wait() noexcept;

private:
    void loop();

    const std::function<void()> m_task;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running = false; // under m_mutex, as are the two below
    bool m_ending = false;
    std::exception_ptr m_failure;
    bool m_pending = false; // the owner's own
    std::thread m_thread;
};

} // namespace tessaline
