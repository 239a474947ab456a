/*
 * Runs one task at a time on a single worker thread while the caller goes on, and hands back the
 * task's end and any exception at wait. Each start must be followed by a wait before the next
 * start. With one hardware thread, or when the thread cannot be created, the task runs inside wait
 * on the caller's thread.
 */
#include "linvale/platform/second_thread.h"

#include <system_error>
#include <utility>

namespace linvale::platform {

SecondThread::~SecondThread() {
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            // m_stop is set under the mutex so that the worker cannot miss the notification
            // between testing its condition and sleeping.
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();  // after the task in hand
    }
}

void SecondThread::start(std::function<void()> task) {
    if (!m_thread.joinable() && !m_alone) {
        // hardware_concurrency reports 0 when the count is unknown, and that also counts as a
        // single thread.
        if (std::thread::hardware_concurrency() > 1) {
            try {
                m_thread = std::thread(&SecondThread::run, this);
            } catch (const std::system_error&) {
                m_alone = true;
            }
        } else {
            m_alone = true;
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        m_task = std::move(task);
        m_busy = true;
    }
    m_changed.notify_all();
}

void SecondThread::wait() {
    std::exception_ptr error;
    if (m_alone) {
        if (m_busy) {
            m_busy = false;
            std::function<void()> task = std::move(m_task);
            task();
        }
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        error = std::exchange(m_error, nullptr);
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

void SecondThread::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_busy || m_stop; });
        // When m_stop is set but a task is pending, the task still runs before the thread ends.
        if (!m_busy) {
            return;  // stopped with nothing to do
        }
        std::function<void()> task = std::move(m_task);
        // The mutex is released while the task runs, so that wait and the destructor can take it.
        lock.unlock();
        std::exception_ptr error;
        try {
            task();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_error = error;
        m_busy = false;
        m_changed.notify_all();
    }
}

}  // namespace linvale::platform
