#pragma once
// The one SQLite connection of the process behind its one mutex.

#include <mutex>
#include <type_traits>
#include <utility>

#include "base/app_error.h"
#include "store/sqlite.h"

namespace terrace {

// Owns the connection to app.db. Any thread may call with(); the lock is held for exactly the
// callback, which must run one statement sequence and never wait on the network, a timer or
// another lock (the mutex is not re-entrant). A callback that fails with anything other than an
// AppError poisons the lock for the rest of the process: the connection may be half-way through
// a sequence, so every later use fails with INTERNAL instead of touching it.
class Database {
public:
    explicit Database(Connection connection) : m_connection(std::move(connection)) {}

    template <class Body>
    auto with(Body&& body) -> std::invoke_result_t<Body, Connection&>
    {
        std::lock_guard lock(m_mutex);
        if (m_poisoned)
            throw AppError::custom(kPoisonedLockText);
        try {
            return body(m_connection);
        } catch (const AppError&) {
            throw;
        } catch (...) {
            m_poisoned = true;
            throw;
        }
    }

    bool poisoned()
    {
        std::lock_guard lock(m_mutex);
        return m_poisoned;
    }

private:
    std::mutex m_mutex;
    bool m_poisoned = false;
    Connection m_connection;
};

} // namespace terrace
