// The configuration store's operations on a real app.db: stamps, soft delete, unreadable rows and
// the poisoned lock.

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "config_fixture.h"
#include "store/config_store.h"

namespace terrace {
namespace {

// Adds nothing to ConfigFixture; the derived class only gives these tests a suite name of their
// own.
class ConfigStoreTest : public testing::ConfigFixture {};

TEST_F(ConfigStoreTest, SettingADeletedKeyRevivesItAndKeepsItsFirstCreationStamp)
{
    set_config_value(state(), "reminder_enabled", "false");
    // Old stamps make any rewrite visible without waiting for the clock.
    exec("UPDATE app_config SET created_at = '2026-01-01 08:00:00', updated_at = '2026-01-01 08:00:00' "
         "WHERE key = 'reminder_enabled'");
    // Deleting marks the row and leaves it in the table. The raw SQL still finds it with
    // deleted_at set, while get_config_value reports no value.
    ASSERT_TRUE(delete_config_value(state(), "reminder_enabled"));
    EXPECT_NE(scalar("SELECT deleted_at FROM app_config WHERE key = 'reminder_enabled'"), "NULL");
    EXPECT_EQ(scalar("SELECT value FROM app_config WHERE key = 'reminder_enabled'"), "false")
        << "an ordinary key keeps its value when deleted";
    EXPECT_EQ(get_config_value(state(), "reminder_enabled"), std::nullopt);

    // Writing to the deleted key must reuse its row: deleted_at is cleared and updated_at moves
    // on, but created_at keeps the backdated stamp. The final count of 1 rules out a second row.
    set_config_value(state(), "reminder_enabled", "true");
    EXPECT_EQ(get_config_value(state(), "reminder_enabled"), "true");
    EXPECT_EQ(scalar("SELECT created_at || '|' || coalesce(deleted_at, 'live') FROM app_config "
                     "WHERE key = 'reminder_enabled'"),
              "2026-01-01 08:00:00|live");
    EXPECT_NE(scalar("SELECT updated_at FROM app_config WHERE key = 'reminder_enabled'"), "2026-01-01 08:00:00");
    EXPECT_EQ(scalar("SELECT CAST(count(*) AS TEXT) FROM app_config WHERE key = 'reminder_enabled'"), "1");
}

TEST_F(ConfigStoreTest, WritesAreStampedInLocalTime)
{
    const char* old_tz = std::getenv("TZ");
    // Copied now because the pointer from getenv may be stale once TZ changes. Later old_tz only
    // tells whether the variable was set at all.
    const std::string saved = old_tz ? old_tz : "";
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    // One set and one delete fill all three stamps: the set writes created_at and updated_at, the
    // delete writes deleted_at. The expected text has decimals because SQLite's round returns a
    // real number.
    set_config_value(state(), "reminder_lead_minutes", "20");
    ASSERT_TRUE(delete_config_value(state(), "reminder_lead_minutes"));
    // Hours between each stamp and UTC now: eight in Shanghai.
    EXPECT_EQ(scalar("SELECT CAST(round((julianday(created_at) - julianday('now')) * 24) AS TEXT) || ' ' || "
                     "CAST(round((julianday(updated_at) - julianday('now')) * 24) AS TEXT) || ' ' || "
                     "CAST(round((julianday(deleted_at) - julianday('now')) * 24) AS TEXT) "
                     "FROM app_config WHERE key = 'reminder_lead_minutes'"),
              "8.0 8.0 8.0");
    if (old_tz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST_F(ConfigStoreTest, KeysAreComparedExactly)
{
    set_config_value(state(), "reminder_enabled", "false");
    // The length is given because a plain C string would end at the NUL. Together with the "nul"
    // case below it shows that neither storing nor looking up cuts the key there.
    set_config_value(state(), std::string("nul\0key", 7), "embedded");
    struct Case {
        std::string key;
        std::optional<std::string> expected;
    };
    // Each near miss rules out one loose comparison: ignoring case, trimming blanks, reading % as
    // a wildcard or accepting a prefix.
    const Case cases[] = {
        {"reminder_enabled", "false"},
        {"Reminder_Enabled", std::nullopt},
        {"REMINDER_ENABLED", std::nullopt},
        {" reminder_enabled", std::nullopt},
        {"reminder_enabled\n", std::nullopt},
        {"reminder_%", std::nullopt},
        {"reminder_enable", std::nullopt},
        {std::string("nul\0key", 7), "embedded"},
        {"nul", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(get_config_value(state(), c.key), c.expected);
    }
}

TEST_F(ConfigStoreTest, AnUnreadableRowIsADatabaseErrorNotAMissingKey)
{
    // A value of the wrong type, as a damaged or hand-edited file may hold.
    exec("INSERT INTO app_config (key, value) VALUES ('reminder_enabled', X'0001')");
    // Takes any callable and expects it to throw. The expected code is wrapped in std::string so
    // that the text is compared, not a pointer.
    const auto expect_database_error = [](const auto& operation) {
        try {
            operation();
            ADD_FAILURE() << "expected a database error";
        } catch (const AppError& error) {
            EXPECT_EQ(error.code(), std::string("DATABASE_ERROR"));
            EXPECT_EQ(error.message(), "数据库错误: invalid column type at index 0, name: value");
        }
    };
    expect_database_error([&] { get_config_value(state(), "reminder_enabled"); });
    // The listing fails as a whole rather than leaving the bad row out.
    try {
        list_config_values(state());
        ADD_FAILURE() << "expected a database error";
    } catch (const AppError& error) {
        // The index is 1 here and 0 for a single read, because the listing selects another column
        // before value.
        EXPECT_EQ(error.message(), "数据库错误: invalid column type at index 1, name: value");
    }
    // An error raised while reading a row is an ordinary failure and must not poison the lock, or
    // every later operation would fail too.
    EXPECT_FALSE(state().db.poisoned());
    // Other keys still read.
    EXPECT_EQ(get_config_value(state(), "theme"), "light");
}

TEST_F(ConfigStoreTest, APoisonedLockFailsEveryOperationWithInternal)
{
    poison_lock();
    // Every lambda has its own type, and std::function lets them share one array. The list runs
    // reads, writes, deletes and the listing, since each operation has to notice the poisoned lock
    // for itself.
    const std::function<void()> operations[] = {
        [&] { get_config_value(state(), "theme"); },
        [&] { get_config_value(state(), "football_data_token"); },
        [&] { set_config_value(state(), "theme", "dark"); },
        [&] { set_config_value(state(), "ai_profile", "{\"apiKey\":\"sk-1\"}"); },
        [&] { list_config_values(state()); },
        [&] { delete_config_value(state(), "theme"); },
        [&] { delete_config_value(state(), "football_data_token"); },
    };
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        // The index into operations is the only thing that tells a failing entry apart, as all of
        // them expect the same code and message.
        SCOPED_TRACE(i);
        try {
            operations[i]();
            ADD_FAILURE() << "expected a failure";
        } catch (const AppError& error) {
            EXPECT_EQ(error.code(), std::string("INTERNAL"));
            EXPECT_EQ(error.message(), "poisoned lock: another task failed inside");
        }
    }
    // A database that cannot be written is found out before the keyring is touched.
    EXPECT_TRUE(secrets->items().empty());
}

} // namespace
} // namespace terrace
