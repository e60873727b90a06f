#pragma once
// The one SQLite connection of the process behind its one mutex.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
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

// A mark a reader may check a kept answer against without waiting on the lock.
struct ReaderMark {
    DataVersion version;
    // Whether another thread held the lock, so that `version` is the one published at the last
    // release rather than read now: a reader that finds its kept answer stale under it must
    // wait for the lock and read the mark again before it reads afresh.
    bool lock_was_busy = false;
};

// Owns the connection to app.db. Any thread may call with(); the lock is held for exactly the
// callback, which must run one statement sequence and never wait on the network, a timer or
// another lock (the mutex is not re-entrant). A callback that fails with anything other than an
// AppError poisons the lock for the rest of the process: the connection may be half-way through
// a sequence, so every later use fails with INTERNAL instead of touching it.
//
// Each release publishes the mark as it stands at that moment (read while still holding the
// lock). Until the next release nobody using this connection can see anything newer, since the
// holder's writes become visible to others only once it lets go, so a reader holding a kept
// answer read under the published mark may give it without waiting: its read takes effect just
// before the holder's writes.
class Database {
public:
    explicit Database(Connection connection) : m_connection(std::move(connection)) {}

    template <class Body>
    auto with(Body&& body) -> std::invoke_result_t<Body, Connection&>
    {
        std::lock_guard lock(m_mutex);
        if (m_poisoned)
            throw AppError::custom(kPoisonedLockText);
        // Destroyed before `lock`, so the mark is published while the lock is still held.
        const PublishOnRelease publish{*this};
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
        return with([](Connection& connection) { return read_mark(connection); });
    }

    // Never waits on the lock: when it is free, the current mark read under it; when another
    // thread holds it, the mark published at the last release. Nothing when the lock is
    // poisoned, when no mark has been published yet, or when reading the mark failed.
    std::optional<ReaderMark> mark_without_waiting()
    {
        std::unique_lock lock(m_mutex, std::try_to_lock);
        if (lock.owns_lock()) {
            if (m_poisoned)
                return std::nullopt;
            try {
                return ReaderMark{read_mark(m_connection), false};
            } catch (const AppError&) {
                return std::nullopt;
            }
        }
        std::lock_guard mark_lock(m_mark_mutex);
        if (!m_published || m_poisoned)
            return std::nullopt;
        return ReaderMark{*m_published, true};
    }

    bool poisoned()
    {
        std::lock_guard lock(m_mutex);
        return m_poisoned;
    }

private:
    static DataVersion read_mark(Connection& connection)
    {
        return DataVersion{connection.total_changes(), connection.outside_data_version()};
    }

    // Publishes the mark when a with() ends, however it ends. A poisoned lock publishes nothing
    // (its readers must fail), and a mark that cannot be read withdraws the last one, so that no
    // kept answer is given until a later release succeeds.
    struct PublishOnRelease {
        Database& database;
        ~PublishOnRelease() { database.publish_mark(); }
    };

    void publish_mark() noexcept
    {
        std::optional<DataVersion> mark;
        if (!m_poisoned) {
            try {
                mark = read_mark(m_connection);
            } catch (...) {
                mark.reset();
            }
        }
        std::lock_guard mark_lock(m_mark_mutex);
        m_published = mark;
    }

    std::mutex m_mutex;
    std::atomic<bool> m_poisoned = false;
    Connection m_connection;
    // Guards only m_published; held for a copy, never while waiting on anything.
    std::mutex m_mark_mutex;
    std::optional<DataVersion> m_published;
};

} // namespace terrace
