#pragma once
// Holds the database lock on a worker thread: runs `inside` within one Database::with() and then
// stays inside until released, so a test can act while another thread holds the lock.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "store/database.h"

namespace terrace::testing {

class LockHolder {
public:
    LockHolder(Database& database, std::function<void(Connection&)> inside)
    {
        m_thread = std::thread([this, &database, inside = std::move(inside)] {
            try {
                database.with([&](Connection& connection) {
                    if (inside)
                        inside(connection);
                    std::unique_lock lock(m_mutex);
                    m_holding = true;
                    m_changed.notify_all();
                    // Only a backstop against a hung test: a test that deadlocks fails instead.
                    m_gave_up = !m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; });
                });
            } catch (...) {
                std::lock_guard lock(m_mutex);
                m_holding = true;
                m_failed = true;
                m_changed.notify_all();
            }
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding; });
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder()
    {
        if (m_thread.joinable())
            release();
    }

    // Whether `inside` (or taking the lock) failed; the lock is then not held.
    bool failed()
    {
        std::lock_guard lock(m_mutex);
        return m_failed;
    }

    // Lets the holder go and waits until it has released the lock. False when it had already
    // given up waiting, i.e. everything the test did meanwhile waited on the lock.
    bool release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        m_thread.join();
        return !m_gave_up && !m_failed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
    bool m_gave_up = false;
    bool m_failed = false;
    std::thread m_thread;
};

} // namespace terrace::testing
