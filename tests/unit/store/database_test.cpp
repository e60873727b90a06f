// The locked connection: serialised use from many threads, the poisoned lock, and the mark a
// reader may use without waiting.

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "lock_holder.h"
#include "store/database.h"
#include "temp_dir.h"

namespace terrace {
namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto connection = Connection::open((m_dir.path() / "app.db").string());
        connection.exec("CREATE TABLE counter (id INTEGER PRIMARY KEY, n INTEGER NOT NULL);"
                        "INSERT INTO counter VALUES (1, 0)");
        m_db.emplace(std::move(connection));
    }

    std::int64_t counter()
    {
        return m_db->with([](Connection& c) {
            auto query = c.prepare("SELECT n FROM counter WHERE id = 1");
            query.step();
            return query.integer(0);
        });
    }

    testing::TempDir m_dir;
    std::optional<Database> m_db;
};

// The connection has no SQLite mutex of its own; a read-modify-write from many threads only adds
// up when the lock really serialises every callback.
TEST_F(DatabaseTest, CallbacksFromManyThreadsNeverInterleave)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < kRounds; ++i) {
                m_db->with([](Connection& c) {
                    auto read = c.prepare("SELECT n FROM counter WHERE id = 1");
                    read.step();
                    const std::int64_t n = read.integer(0);
                    c.prepare("UPDATE counter SET n = ?1 WHERE id = 1").bind(1, n + 1).run();
                });
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter(), kThreads * kRounds);
}

TEST_F(DatabaseTest, AnAppErrorPassesThroughWithoutPoisoning)
{
    try {
        m_db->with([](Connection& c) { c.exec("SELECT * FROM missing"); });
        ADD_FAILURE() << "ran";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.code(), "DATABASE_ERROR");
    }
    EXPECT_FALSE(m_db->poisoned());
    EXPECT_EQ(counter(), 0);
}

TEST_F(DatabaseTest, AnyOtherFailurePoisonsEveryLaterUse)
{
    EXPECT_THROW(m_db->with([](Connection&) -> int { throw std::out_of_range("vector::at"); }), std::out_of_range);
    EXPECT_TRUE(m_db->poisoned());

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        bool ran = false;
        try {
            m_db->with([&](Connection&) { ran = true; });
            ADD_FAILURE() << "used a poisoned connection";
        } catch (const AppError& e) {
            EXPECT_STREQ(e.code(), "INTERNAL");
            EXPECT_EQ(e.message(), "poisoned lock: another task failed inside");
        }
        EXPECT_FALSE(ran);
    }
}

// While another thread holds the lock, a reader gets the mark of the last release at once: the
// holder's committed write is not visible to anyone yet. After the release the mark includes it.
TEST_F(DatabaseTest, TheMarkWithoutWaitingIsTheLastReleasedOneWhileTheLockIsHeld)
{
    const DataVersion before = m_db->data_version();
    const auto free = m_db->mark_without_waiting();
    ASSERT_TRUE(free.has_value());
    EXPECT_FALSE(free->lock_was_busy);
    EXPECT_EQ(free->version, before);

    testing::LockHolder holder(*m_db, [](Connection& c) {
        c.transaction([&] { c.exec("UPDATE counter SET n = n + 1 WHERE id = 1"); });
    });
    const auto busy = m_db->mark_without_waiting();
    ASSERT_TRUE(holder.release()) << "the mark waited for the holder";
    ASSERT_TRUE(busy.has_value());
    EXPECT_TRUE(busy->lock_was_busy);
    EXPECT_EQ(busy->version, before);

    const DataVersion after = m_db->data_version();
    EXPECT_NE(after, before);
    const auto released = m_db->mark_without_waiting();
    ASSERT_TRUE(released.has_value());
    EXPECT_EQ(released->version, after);
    EXPECT_EQ(counter(), 1);
}

// A write by another connection is part of the mark published at the next release, so a reader
// never matches a mark from before it once any use of this connection could have seen it.
TEST_F(DatabaseTest, TheReleasedMarkCountsWritesOfOtherConnections)
{
    const DataVersion before = m_db->data_version();
    auto other = Connection::open((m_dir.path() / "app.db").string());
    other.exec("UPDATE counter SET n = 7 WHERE id = 1");
    EXPECT_EQ(counter(), 7);   // a use of the connection, released with the new mark
    testing::LockHolder holder(*m_db, nullptr);
    const auto busy = m_db->mark_without_waiting();
    ASSERT_TRUE(holder.release());
    ASSERT_TRUE(busy.has_value());
    EXPECT_TRUE(busy->lock_was_busy);
    EXPECT_NE(busy->version, before);
    EXPECT_EQ(busy->version, m_db->data_version());
}

TEST_F(DatabaseTest, APoisonedLockGivesNoMark)
{
    ASSERT_TRUE(m_db->mark_without_waiting().has_value());
    EXPECT_THROW(m_db->with([](Connection&) { throw std::runtime_error("half-way"); }), std::runtime_error);
    EXPECT_FALSE(m_db->mark_without_waiting().has_value());
    EXPECT_THROW(m_db->data_version(), AppError);
}

} // namespace
} // namespace terrace
