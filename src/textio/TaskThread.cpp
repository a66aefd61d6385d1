// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskThread.h"

#include <utility>

namespace tessaline {

// The run under way is waited for first, with its failure dropped, since a destructor must not
// throw. m_ending is set under the lock so that loop wakes and returns, seeing no run. The join
// comes before the members are destroyed, because the thread uses them.
TaskThread::~TaskThread() {
    wait();
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

// The thread is created at the first start(). m_running is set under the lock for loop's wait,
// while m_pending belongs to the owner alone.
void TaskThread::start() {
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
    {
        const std::lock_guard lock(m_mutex);
        m_running = true;
    }
    m_pending = true;
    m_changed.notify_one();
}

void TaskThread::finish() {
    // Clearing m_pending makes a second finish() return at once, so a failure is rethrown only
    // once.
    if (!std::exchange(m_pending, false))
        return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_running; });
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void TaskThread::wait() noexcept {
    try {
        finish();
    } catch (...) {
    }
}

void TaskThread::loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Only one side waits at a time, so one condition serves both.
        m_changed.wait(lock, [this] { return m_running || m_ending; });
        if (!m_running)
            return;
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_task();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // The failure is stored before m_running is cleared, under the same lock, so the owner
        // sees it once its wait ends.
        m_failure = failure;
        m_running = false;
        m_changed.notify_one();
    }
}

} // namespace tessaline
