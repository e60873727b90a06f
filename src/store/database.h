#pragma once
// The one SQLite connection of the process behind its one mutex.

#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>

#include "base/app_error.h"
#include "store/sqlite.h"

namespace terrace {

// A mark of the database's contents: it differs after any committed change, whether this
// connection made it (counted rows) or another connection or process did (SQLite's data
// version). Equal marks mean nothing was written in between, so whatever was read under the first
// still holds; a rolled-back write may change the mark without changing the data, which only
// costs a fresh read.
struct DataVersion {
    std::int64_t own_changes = -1;
    std::int64_t outside = -1;
    bool operator==(const DataVersion&) const = default;
};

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

    // The current mark, read under the lock like any statement.
    DataVersion data_version()
    {
        return with([](Connection& connection) {
            return DataVersion{connection.total_changes(), connection.outside_data_version()};
        });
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
