// Opening app.db and migrating it by user_version, on real SQLite files in temporary directories.

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app_error.h"
#include "database/schema.h"
#include "database/sqlite.h"
#include "temp_dir.h"

namespace terrace {
namespace {

namespace fs = std::filesystem;

using testing::TempDir;

// The first column of the first row as text ("NULL" for NULL, "" for no row).
std::string query_text(Connection& connection, const std::string& sql)
{
    // Only the first row is read, so callers fold several rows into one with group_concat and turn
    // counts into text with || ''.
    auto query = connection.prepare(sql);
    if (!query.step())
        return "";
    return query.optional_text(0).value_or("NULL");
}

// No integer could stand for a missing row, so this throws where query_text returns an empty
// string. The exception then fails the test that asked.
std::int64_t query_integer(Connection& connection, const std::string& sql)
{
    auto query = connection.prepare(sql);
    if (!query.step())
        throw std::runtime_error("no row for " + sql);
    return query.integer(0);
}

// Reads the stored version through a connection of its own, without migrating.
std::int32_t stored_version(const fs::path& path)
{
    auto connection = Connection::open(path.string());
    return get_schema_version(connection);
}

std::set<std::string> names_of(Connection& connection, const char* type)
{
    // The filter drops SQLite's own entries, such as the automatic indexes behind TEXT primary
    // keys. Returning a set lets callers compare for equality, so an unexpected table or index
    // fails as surely as a missing one.
    auto query = connection.prepare("SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%'");
    query.bind(1, type);
    std::set<std::string> names;
    while (query.step())
        names.insert(query.text(0));
    return names;
}

// Every test has its own temporary directory, and app.db does not exist in it until the test opens
// or writes it. A test that calls open_app_database first therefore starts from a new file.
class SchemaTest : public ::testing::Test {
protected:
    fs::path db_path() const { return m_dir.path() / "app.db"; }

    // Writes a file as an earlier (or later, or damaged) version of the program left it.
    void write_fixture(const std::string& sql)
    {
        // The connection closes on return, before the test opens the file the way the program
        // does. A second call runs its SQL on the same file, which lets a test repair a file
        // between two starts.
        auto connection = Connection::open(db_path().string());
        connection.exec(sql);
    }

    TempDir m_dir;
};

TEST_F(SchemaTest, NewFileReachesVersionFiveWithTheFiveTablesAndThreeIndexes)
{
    // A new file has user_version 0, so every migration step runs.
    auto connection = open_app_database(db_path());

    EXPECT_EQ(get_schema_version(connection), 5);
    EXPECT_EQ(names_of(connection, "table"),
              (std::set<std::string>{"app_config", "teams", "matches", "favorites", "predictions"}));
    EXPECT_EQ(names_of(connection, "index"),
              (std::set<std::string>{"idx_matches_kickoff", "idx_matches_group", "idx_matches_stage"}));

    struct IndexCase {
        const char* index;
        const char* column;
    };
    const IndexCase indexes[] = {
        {"idx_matches_kickoff", "utc_kickoff"}, {"idx_matches_group", "group_name"}, {"idx_matches_stage", "stage"}};
    for (const auto& c : indexes) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(query_text(connection, std::string("SELECT tbl_name FROM sqlite_master WHERE name = '") + c.index + "'"),
                  "matches");
        // All columns of the index are joined into one string, so an index over two columns would
        // read "a,b" and fail.
        EXPECT_EQ(query_text(connection, std::string("SELECT group_concat(name) FROM pragma_index_info('") + c.index + "')"),
                  c.column);
    }

    // The inner SELECT sorts the rows before they are joined. The ifnull is needed because joining
    // text with NULL gives NULL, and group_concat would silently leave that row out.
    EXPECT_EQ(query_text(connection, "SELECT group_concat(key || '=' || value || '/' || ifnull(deleted_at, 'live'), ';') "
                                     "FROM (SELECT * FROM app_config ORDER BY key)"),
              "language=zh-CN/live;sidebar_collapsed=false/live;theme=light/live");
}

// The columns other Parts rely on: declared type, NOT NULL, the default expression and the key.
TEST_F(SchemaTest, EveryColumnHasItsDeclaredTypeConstraintAndDefault)
{
    auto connection = open_app_database(db_path());

    struct Case {
        const char* table;
        const char* column;
        const char* type;
        int not_null;
        const char* default_sql;  // as SQLite reports it; "NULL" for none
        int primary_key;
    };
    // Defaults are compared as SQL expressions, so an empty string default appears as two quote
    // characters and differs from "NULL". The TEXT primary keys have not_null 0 because SQLite
    // does not infer NOT NULL from PRIMARY KEY in an ordinary table.
    const Case cases[] = {
        {"app_config", "key", "TEXT", 0, "NULL", 1},
        {"app_config", "value", "TEXT", 1, "NULL", 0},
        {"app_config", "created_at", "TEXT", 1, "datetime('now', 'localtime')", 0},
        {"app_config", "updated_at", "TEXT", 1, "datetime('now', 'localtime')", 0},
        {"app_config", "deleted_at", "TEXT", 0, "NULL", 0},
        {"teams", "code", "TEXT", 0, "NULL", 1},
        {"teams", "name_zh", "TEXT", 1, "NULL", 0},
        {"teams", "name_en", "TEXT", 1, "NULL", 0},
        {"teams", "group_name", "TEXT", 1, "''", 0},
        {"teams", "updated_at", "TEXT", 1, "datetime('now')", 0},
        {"matches", "id", "INTEGER", 0, "NULL", 1},
        {"matches", "utc_kickoff", "TEXT", 1, "NULL", 0},
        {"matches", "stage", "TEXT", 1, "'group'", 0},
        {"matches", "group_name", "TEXT", 1, "''", 0},
        {"matches", "home", "TEXT", 1, "''", 0},
        {"matches", "away", "TEXT", 1, "''", 0},
        {"matches", "home_score", "INTEGER", 0, "NULL", 0},
        {"matches", "away_score", "INTEGER", 0, "NULL", 0},
        {"matches", "status", "TEXT", 1, "'SCHEDULED'", 0},
        {"matches", "venue", "TEXT", 1, "''", 0},
        {"matches", "updated_at", "TEXT", 1, "datetime('now')", 0},
        {"favorites", "team_code", "TEXT", 0, "NULL", 1},
        {"favorites", "created_at", "TEXT", 1, "datetime('now')", 0},
        {"predictions", "match_id", "INTEGER", 0, "NULL", 1},
        {"predictions", "pick", "TEXT", 1, "NULL", 0},
        {"predictions", "created_at", "TEXT", 1, "datetime('now')", 0},
    };
    // Counts the cases for each table, for example five for app_config. The loop below compares
    // them with the real column counts, so a column added to the schema without a case here fails.
    std::map<std::string, int> expected_counts;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        ++expected_counts[c.table];
        auto query = connection.prepare(
            "SELECT type, \"notnull\", ifnull(dflt_value, 'NULL'), pk FROM pragma_table_info(?1) WHERE name = ?2");
        query.bind(1, c.table).bind(2, c.column);
        // This must be fatal, since without a row there are no columns to read below.
        ASSERT_TRUE(query.step()) << "column missing";
        EXPECT_EQ(query.text(0), c.type);
        EXPECT_EQ(query.integer(1), c.not_null);
        EXPECT_EQ(query.text(2), c.default_sql);
        EXPECT_EQ(query.integer(3), c.primary_key);
    }
    for (const auto& [table, count] : expected_counts) {
        SCOPED_TRACE(table);
        EXPECT_EQ(query_text(connection, "SELECT count(*) || '' FROM pragma_table_info('" + table + "')"),
                  std::to_string(count));
    }
    // The integer keys are the row id, so a match keeps the id its data source gave it.
    connection.exec("INSERT INTO matches (id, utc_kickoff) VALUES (9007199254740993, '2026-06-11T19:00:00Z')");
    // The id is 2^53 + 1, which a double cannot hold. Passing it through floating point anywhere
    // would give 9007199254740992.
    EXPECT_EQ(query_text(connection, "SELECT rowid || '' FROM matches"), "9007199254740993");
}

TEST_F(SchemaTest, ConnectionUsesWalBusyTimeoutForeignKeysAndFullSync)
{
    // Apart from the journal mode, which is stored in the file, these settings belong to a single
    // connection. They have to be read from the one open_app_database returned, because a second
    // plain connection would show its own.
    auto connection = open_app_database(db_path());

    EXPECT_EQ(query_text(connection, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(query_integer(connection, "PRAGMA busy_timeout"), 5000);
    EXPECT_EQ(query_integer(connection, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(query_integer(connection, "PRAGMA synchronous"), 2);  // FULL
    // The log file is looked for while the connection is open, since closing the last connection
    // removes it.
    EXPECT_TRUE(fs::exists(db_path().string() + "-wal"));
}

// Starting states a file can be in when the program starts, and where each must end.
TEST_F(SchemaTest, MigratesFromEveryStartingStateOrFailsWithoutAdvancing)
{
    // app_config as versions 1 (no deleted_at) and 2 (with it) created it.
    const std::string app_config_v1 =
        "CREATE TABLE app_config (key TEXT PRIMARY KEY, value TEXT NOT NULL, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')), "
        "updated_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')));";
    // deleted_at stands last because ALTER TABLE ADD COLUMN appends, so an upgraded version 1
    // table has the same column order.
    const std::string app_config_v2 =
        "CREATE TABLE app_config (key TEXT PRIMARY KEY, value TEXT NOT NULL, "
        "created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')), "
        "updated_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')), deleted_at TEXT DEFAULT NULL);";
    // The indexes on matches are left out here. A file at version 3 does not run step 3 again, and
    // no case below looks for them.
    const std::string teams_and_matches_v3 =
        "CREATE TABLE teams (code TEXT PRIMARY KEY, name_zh TEXT NOT NULL, name_en TEXT NOT NULL, "
        "group_name TEXT NOT NULL DEFAULT '', updated_at TEXT NOT NULL DEFAULT (datetime('now')));"
        "CREATE TABLE matches (id INTEGER PRIMARY KEY, utc_kickoff TEXT NOT NULL, stage TEXT NOT NULL DEFAULT 'group', "
        "group_name TEXT NOT NULL DEFAULT '', home TEXT NOT NULL DEFAULT '', away TEXT NOT NULL DEFAULT '', "
        "home_score INTEGER, away_score INTEGER, status TEXT NOT NULL DEFAULT 'SCHEDULED', "
        "venue TEXT NOT NULL DEFAULT '', updated_at TEXT NOT NULL DEFAULT (datetime('now')));";
    // Joins config, teams and matches with bars between them. updated_at is included so that
    // rewriting a row with the same values would still show. An empty teams or matches table gives
    // an empty part through ifnull, but app_config needs at least one row or the whole result is
    // NULL.
    const std::string all_rows =
        "SELECT (SELECT group_concat(key || '=' || value, ';') FROM (SELECT * FROM app_config ORDER BY key)) || '|' || "
        "ifnull((SELECT group_concat(code || ',' || name_zh || ',' || updated_at, ';') FROM teams), '') || '|' || "
        "ifnull((SELECT group_concat(id || ',' || home || ',' || ifnull(home_score, '-') || ',' || updated_at, ';') "
        "FROM matches), '')";
    // Views are listed too, because some fixtures put a view where a step expects a table, and it
    // must still be there afterwards.
    const std::string tables = "SELECT ifnull(group_concat(name, ','), '') FROM "
                               "(SELECT name FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY name)";

    struct Case {
        const char* name;
        std::string fixture;
        // Read back from the file after the attempt. When a case fails, this equals the version
        // the fixture set, so the next start tries the same step again.
        std::int32_t version_after;
        const char* error_code;  // nullptr when the migration succeeds
        const char* error_message;
        std::string check_sql;
        const char* check_expected;
    };
    // The version 5 case holds only app_config, so any step that ran would show up as a new table.
    // In the last case step 3 creates teams, then fails to index the matches view; teams remains
    // while the version stays 2. A step is thus not rolled back, and its statements must cope with
    // finding their own earlier work.
    const Case cases[] = {
        {"step 1 interrupted before its version write keeps the user's value",
         app_config_v1 + "INSERT INTO app_config (key, value) VALUES ('theme', 'dark');", 5, nullptr, "",
         "SELECT group_concat(key || '=' || value, ';') FROM (SELECT * FROM app_config ORDER BY key)",
         "language=zh-CN;sidebar_collapsed=false;theme=dark"},
        {"step 2 interrupted after its column was added still reaches 5",
         app_config_v2 + "INSERT INTO app_config (key, value) VALUES ('theme', 'light');PRAGMA user_version = 1;", 5,
         nullptr, "", "SELECT count(*) || '' FROM pragma_table_info('app_config') WHERE name = 'deleted_at'", "1"},
        {"version 3 runs steps 4 and 5 only and leaves its rows alone",
         app_config_v2 + teams_and_matches_v3 +
             "INSERT INTO app_config (key, value) VALUES ('football_data_token', '');"
             "INSERT INTO teams (code, name_zh, name_en, updated_at) VALUES ('ARG', '阿根廷', 'Argentina', '2026-01-01 00:00:00');"
             "INSERT INTO matches (id, utc_kickoff, home, home_score, updated_at) "
             "VALUES (7, '2026-06-11T19:00:00Z', 'MEX', 2, '2026-06-11 21:00:00');"
             "PRAGMA user_version = 3;",
         5, nullptr, "", all_rows,
         "football_data_token=|ARG,阿根廷,2026-01-01 00:00:00|7,MEX,2,2026-06-11 21:00:00"},
        {"version 5 runs no step", app_config_v2 + "PRAGMA user_version = 5;", 5, nullptr, "", tables, "app_config"},
        {"a later schema is refused and left untouched", app_config_v2 + "PRAGMA user_version = 6;", 6, "INTERNAL",
         "数据库版本(6)高于应用支持的版本(5), 请升级应用", tables, "app_config"},
        {"the largest version is refused", "PRAGMA user_version = 2147483647;", INT_MAX, "INTERNAL",
         "数据库版本(2147483647)高于应用支持的版本(5), 请升级应用", tables, ""},
        {"a negative version is refused and left untouched", "PRAGMA user_version = -1;", -1, "INTERNAL",
         "未知的数据库版本: -1", tables, ""},
        {"the smallest version is refused", "PRAGMA user_version = -2147483648;", INT_MIN, "INTERNAL",
         "未知的数据库版本: -2147483648", tables, ""},
        {"a failing statement of step 2 keeps version 1",
         "CREATE VIEW app_config AS SELECT 'theme' AS key, 'light' AS value; PRAGMA user_version = 1;", 1,
         "DATABASE_ERROR", "数据库错误: Cannot add a column to a view", tables, "app_config"},
        {"statements of a failed step before the failure stay applied",
         app_config_v2 + "CREATE VIEW matches AS SELECT 1 AS utc_kickoff; PRAGMA user_version = 2;", 2,
         "DATABASE_ERROR", "数据库错误: views may not be indexed", tables, "app_config,matches,teams"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate directory for each case keeps one starting state from leaking into the next.
        TempDir dir;
        const fs::path path = dir.path() / "app.db";
        {
            // The inner scope closes this connection before the program's own open, so a log file
            // found later cannot be the fixture's.
            auto connection = Connection::open(path.string());
            connection.exec(c.fixture);
        }

        // The error is kept rather than checked in the handler, so that the checks of the log,
        // version and content below run for both outcomes.
        std::optional<AppError> error;
        try {
            // The returned connection is a temporary and closes at the end of this statement. That
            // is why a successful case must leave no log file either.
            open_app_database(path);
        } catch (const AppError& e) {
            error = e;
        }

        if (c.error_code) {
            // Stops before the empty optional would be dereferenced on the next lines.
            ASSERT_TRUE(error.has_value()) << "migration succeeded";
            EXPECT_STREQ(error->code(), c.error_code);
            EXPECT_EQ(error->message(), c.error_message);
        } else {
            // The streamed message is evaluated only when the expectation fails, which is exactly
            // when error holds a value.
            EXPECT_FALSE(error.has_value()) << error->message();
        }
        // The last connection to a WAL file removes the log when it closes: a log left behind
        // means the failed open leaked its connection.
        EXPECT_FALSE(fs::exists(path.string() + "-wal"));
        EXPECT_EQ(stored_version(path), c.version_after);
        // The content is read through a new plain connection, so it shows what reached the file
        // and no migration runs in between.
        auto check = Connection::open(path.string());
        EXPECT_EQ(query_text(check, c.check_sql), c.check_expected);
    }
}

TEST_F(SchemaTest, NextStartResumesAtTheLastCompletedStep)
{
    // Only theme is inserted on purpose. If step 1 ran again it would add language and
    // sidebar_collapsed, and the final check would see more than one row. The view lets step 3
    // begin but makes its index creation fail.
    write_fixture("CREATE TABLE app_config (key TEXT PRIMARY KEY, value TEXT NOT NULL, created_at TEXT, "
                  "updated_at TEXT, deleted_at TEXT);"
                  "INSERT INTO app_config (key, value) VALUES ('theme', 'dark');"
                  "CREATE VIEW matches AS SELECT 1 AS utc_kickoff; PRAGMA user_version = 2;");
    EXPECT_THROW(open_app_database(db_path()), AppError);
    // Fatal, because the rest of the test is about resuming from version 2.
    ASSERT_EQ(stored_version(db_path()), 2);

    // With the view gone, step 3 can finish. It meets the teams table that the failed attempt left
    // behind and must accept it.
    write_fixture("DROP VIEW matches;");
    auto connection = open_app_database(db_path());

    EXPECT_EQ(get_schema_version(connection), 5);
    EXPECT_EQ(names_of(connection, "table"),
              (std::set<std::string>{"app_config", "teams", "matches", "favorites", "predictions"}));
    // Steps 1 and 2 had completed before, so they do not run again.
    EXPECT_EQ(query_text(connection, "SELECT group_concat(key || '=' || value) FROM app_config"), "theme=dark");
}

TEST_F(SchemaTest, MigratingAFinishedFileTwiceChangesNothing)
{
    {
        // The block closes the first connection, so the second open is a real restart on a
        // finished file.
        auto connection = open_app_database(db_path());
        // Changes both the value and the deletion mark of a seeded row. Seeding again would show
        // up as "light" or as a cleared deleted_at.
        connection.exec("UPDATE app_config SET value = 'dark', deleted_at = '2026-06-01 08:00:00' WHERE key = 'theme'");
    }
    auto connection = open_app_database(db_path());
    EXPECT_EQ(get_schema_version(connection), 5);
    EXPECT_EQ(query_text(connection, "SELECT value || '/' || deleted_at FROM app_config WHERE key = 'theme'"),
              "dark/2026-06-01 08:00:00");
}

// Sets TZ for one test and puts the previous zone back afterwards.
class ScopedTimeZone {
public:
    // The old value is copied before setenv, since the pointer from getenv may not survive a
    // change of the variable. tzset makes the C library take up the new zone, which it may
    // otherwise have cached.
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Restores the zone even when a fatal assertion leaves the test early. An unset TZ is removed
    // again rather than set to an empty string, because the two can select different zones.
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, which is not the same as being set to "".
    std::optional<std::string> m_old;
};

TEST_F(SchemaTest, ConfigStampsAreLocalTimeAndEveryOtherStampIsUtc)
{
    // POSIX reads "UTC-8" as eight hours east of UTC, the offset of Beijing.
    ScopedTimeZone zone("UTC-8");
    // Opened after the zone is set and closed before it is restored, as locals are destroyed in
    // reverse order.
    auto connection = open_app_database(db_path());
    // None of these rows names a stamp column, so each stamp comes from the column's default
    // expression.
    connection.exec("INSERT INTO app_config (key, value) VALUES ('probe', 'x');"
                    "INSERT INTO teams (code, name_zh, name_en) VALUES ('ARG', '阿根廷', 'Argentina');"
                    "INSERT INTO matches (id, utc_kickoff) VALUES (1, '2026-06-11T19:00:00Z');"
                    "INSERT INTO favorites (team_code) VALUES ('ARG');"
                    "INSERT INTO predictions (match_id, pick) VALUES (1, 'DRAW');");

    struct Case {
        const char* stamp;  // an SQL expression for one stored stamp
        int minutes_ahead_of_utc;
    };
    // Eight hours are 480 minutes. Every default stamp in the five tables is covered, and only the
    // two in app_config use local time.
    const Case cases[] = {
        {"(SELECT created_at FROM app_config WHERE key = 'probe')", 480},
        {"(SELECT updated_at FROM app_config WHERE key = 'probe')", 480},
        {"(SELECT updated_at FROM teams)", 0},
        {"(SELECT updated_at FROM matches)", 0},
        {"(SELECT created_at FROM favorites)", 0},
        {"(SELECT created_at FROM predictions)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        // julianday counts in days, so multiplying the difference by 1440 gives minutes. At 19:00
        // UTC a local stamp reads 03:00 of the next day, eight hours ahead, which gives 480.
        auto query = connection.prepare(std::string("SELECT CAST(round((julianday(") + c.stamp
                                        + ") - julianday('now')) * 1440.0) AS INTEGER)");
        ASSERT_TRUE(query.step());
        // julianday returns NULL for text it cannot read, and NULL passes through the arithmetic
        // and the cast.
        ASSERT_FALSE(query.is_null(0)) << "stamp is not a date-time";
        // One minute of tolerance allows for the time between the insert and this query.
        EXPECT_NEAR(query.integer(0), c.minutes_ahead_of_utc, 1);
    }
}

TEST_F(SchemaTest, SchemaVersionRoundTripsTheWholeSignedRange)
{
    auto connection = Connection::open(db_path().string());
    // The plain connection runs no migration, so versions that open_app_database refuses can be
    // written and read here. The two ends of the range would expose a value that is cut, widened
    // without its sign or formatted wrongly.
    for (std::int32_t version : {0, 5, -1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(version);
        set_schema_version(connection, version);
        EXPECT_EQ(get_schema_version(connection), version);
    }
}

TEST_F(SchemaTest, UnusablePathsFailWithTheDatabaseError)
{
    const fs::path not_a_database = m_dir.path() / "garbage.db";
    // The temporary stream is flushed and closed at the end of the statement, so all 4096 bytes
    // are on disk before the file is opened.
    std::ofstream(not_a_database) << std::string(4096, 'x');

    struct Case {
        const char* name;
        fs::path path;
        const char* message;
    };
    // The "missing" directory is never created, which shows that opening does not create parent
    // directories. The first two cases fail on opening the path, the third only on its content.
    const Case cases[] = {
        {"missing directory", m_dir.path() / "missing" / "app.db", "数据库错误: unable to open database file"},
        {"a directory", m_dir.path(), "数据库错误: unable to open database file"},
        {"not a database", not_a_database, "数据库错误: file is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            open_app_database(c.path);
            ADD_FAILURE() << "opened";
        } catch (const AppError& e) {
            EXPECT_STREQ(e.code(), "DATABASE_ERROR");
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The damaged file is left as it was.
    EXPECT_EQ(fs::file_size(not_a_database), 4096u);
}

// Runs one test in another working directory and goes back afterwards.
class ScopedWorkingDirectory {
public:
    // The old directory is read in the initializer, before the body changes it. The working
    // directory belongs to the whole process, so nothing else may rely on it while this object
    // lives.
    explicit ScopedWorkingDirectory(const fs::path& dir) : m_old(fs::current_path()) { fs::current_path(dir); }
    // Runs before the fixture's TempDir member is destroyed, so the process has left that
    // directory by then.
    ~ScopedWorkingDirectory() { fs::current_path(m_old); }

private:
    fs::path m_old;
};

TEST_F(SchemaTest, RelativePathThatLooksLikeAUriNamesAPlainFile)
{
    ScopedWorkingDirectory cwd(m_dir.path());
    // Read as a URI this would open read-only and refuse to create the file.
    const fs::path hostile = "file:app.db?mode=ro";

    auto connection = open_app_database(hostile);

    EXPECT_EQ(get_schema_version(connection), 5);
    // The whole string must be the file's name, colon and question mark included. A URI reading
    // would have meant app.db, so the next line checks that this name was not used.
    EXPECT_TRUE(fs::exists(m_dir.path() / "file:app.db?mode=ro"));
    EXPECT_FALSE(fs::exists(m_dir.path() / "app.db"));
}

} // namespace
} // namespace terrace
