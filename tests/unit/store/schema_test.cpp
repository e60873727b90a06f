// Opening app.db and migrating it by user_version, on real files in a temporary directory.

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "store/schema.h"

namespace terrace {
namespace {

namespace fs = std::filesystem;

// Builds database files in known states, opens them with open_app_database and compares the
// resulting version, schema and rows with values written out by hand. The starting states are no
// file, the layouts of versions 1 to 4, steps cut short, versions out of range and a schema that
// makes a step fail. Prepared files are written through a plain Connection, which runs no
// migration, and that connection must be closed before the opening under test. SchemaTest gives
// each test its own temporary directory, and tests that loop over cases delete app.db between
// them.
struct TempDir {
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "terrace-schema-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// A file that cannot be opened reads as an empty string, so a comparison of two results does not
// by itself prove that the file exists.
std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the first column of each row, so a query that checks several columns joins them with ||.
// SQL NULL becomes the text "NULL"; since || with a NULL operand gives NULL, one missing value
// turns the whole line into "NULL" and the comparison fails.
std::vector<std::string> rows(Connection& db, const std::string& sql)
{
    std::vector<std::string> out;
    auto query = db.prepare(sql);
    while (query.step())
        out.push_back(query.optional_text(0).value_or("NULL"));
    return out;
}

// Every table's columns as "table.column type notnull default pk", then every index with its column.
std::vector<std::string> schema_lines(Connection& db)
{
    // A column without a default shows '-', while one declared DEFAULT NULL shows NULL, because
    // SQLite reports the default's source text. The sql IS NOT NULL condition drops the indexes
    // SQLite makes itself for TEXT primary keys. ORDER BY 1 sorts tables and indexes together, so
    // the result does not depend on the order of creation.
    return rows(db, R"sql(
        SELECT m.name || '.' || c.name || ' ' || c.type || ' ' || c."notnull" || ' '
               || coalesce(c.dflt_value, '-') || ' ' || c.pk
        FROM sqlite_master AS m, pragma_table_info(m.name) AS c
        WHERE m.type = 'table'
        UNION ALL
        SELECT 'index ' || m.name || ' ON ' || m.tbl_name || '(' || i.name || ')'
        FROM sqlite_master AS m, pragma_index_info(m.name) AS i
        WHERE m.type = 'index' AND m.sql IS NOT NULL
        ORDER BY 1)sql");
}

// Kept in the sort order of schema_lines, so a new column or index has to be inserted at its
// sorted place. The key columns show notnull 0 because SQLite does not report a primary key as NOT
// NULL unless it is declared so. For example, "teams.code TEXT 0 - 1" is a nullable text column
// with no default that is the primary key.
const std::vector<std::string> kFullSchema = {
    "app_config.created_at TEXT 1 datetime('now', 'localtime') 0",
    "app_config.deleted_at TEXT 0 NULL 0",
    "app_config.key TEXT 0 - 1",
    "app_config.updated_at TEXT 1 datetime('now', 'localtime') 0",
    "app_config.value TEXT 1 - 0",
    "favorites.created_at TEXT 1 datetime('now') 0",
    "favorites.team_code TEXT 0 - 1",
    "index idx_matches_group ON matches(group_name)",
    "index idx_matches_kickoff ON matches(utc_kickoff)",
    "index idx_matches_stage ON matches(stage)",
    "matches.away TEXT 1 '' 0",
    "matches.away_score INTEGER 0 NULL 0",
    "matches.group_name TEXT 1 '' 0",
    "matches.home TEXT 1 '' 0",
    "matches.home_score INTEGER 0 NULL 0",
    "matches.id INTEGER 0 - 1",
    "matches.stage TEXT 1 'group' 0",
    "matches.status TEXT 1 'SCHEDULED' 0",
    "matches.updated_at TEXT 1 datetime('now') 0",
    "matches.utc_kickoff TEXT 1 - 0",
    "matches.venue TEXT 1 '' 0",
    "predictions.created_at TEXT 1 datetime('now') 0",
    "predictions.match_id INTEGER 0 - 1",
    "predictions.pick TEXT 1 - 0",
    "teams.code TEXT 0 - 1",
    "teams.group_name TEXT 1 '' 0",
    "teams.name_en TEXT 1 - 0",
    "teams.name_zh TEXT 1 - 0",
    "teams.updated_at TEXT 1 datetime('now') 0",
};

// The tables as earlier releases of the program left them at each version, written out here rather
// than taken from the migration code so that the test checks the upgrade path, not itself.
const char* kHistoricV1 = R"sql(
    CREATE TABLE app_config (key TEXT PRIMARY KEY, value TEXT NOT NULL,
        created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
        updated_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')));
    INSERT INTO app_config (key, value, created_at, updated_at) VALUES
        ('theme', 'dark', '2026-01-01 08:00:00', '2026-01-02 09:00:00'),
        ('language', 'zh-CN', '2026-01-01 08:00:00', '2026-01-01 08:00:00'),
        ('sidebar_collapsed', 'true', '2026-01-01 08:00:00', '2026-01-05 08:00:00'),
        ('reminder_enabled', 'false', '2026-01-03 10:00:00', '2026-01-03 10:00:00');
    PRAGMA user_version = 1;)sql";
// The mark on reminder_enabled makes versions tell apart: a file at version 1 must end with this
// row live, a file at version 2 or later with it deleted.
const char* kHistoricV2 = R"sql(
    ALTER TABLE app_config ADD COLUMN deleted_at TEXT DEFAULT NULL;
    UPDATE app_config SET deleted_at = '2026-01-04 11:00:00' WHERE key = 'reminder_enabled';
    PRAGMA user_version = 2;)sql";
// The rows carry fixed stamps rather than the column defaults, so a migration that rewrote them
// would show up as a changed time.
const char* kHistoricV3 = R"sql(
    CREATE TABLE teams (code TEXT PRIMARY KEY, name_zh TEXT NOT NULL, name_en TEXT NOT NULL,
        group_name TEXT NOT NULL DEFAULT '', updated_at TEXT NOT NULL DEFAULT (datetime('now')));
    CREATE TABLE matches (id INTEGER PRIMARY KEY, utc_kickoff TEXT NOT NULL, stage TEXT NOT NULL DEFAULT 'group',
        group_name TEXT NOT NULL DEFAULT '', home TEXT NOT NULL DEFAULT '', away TEXT NOT NULL DEFAULT '',
        home_score INTEGER DEFAULT NULL, away_score INTEGER DEFAULT NULL, status TEXT NOT NULL DEFAULT 'SCHEDULED',
        venue TEXT NOT NULL DEFAULT '', updated_at TEXT NOT NULL DEFAULT (datetime('now')));
    CREATE INDEX idx_matches_kickoff ON matches (utc_kickoff);
    CREATE INDEX idx_matches_group ON matches (group_name);
    CREATE INDEX idx_matches_stage ON matches (stage);
    INSERT INTO teams VALUES ('MEX', '墨西哥', 'Mexico', 'A', '2026-06-01 00:00:00');
    INSERT INTO matches VALUES (1, '2026-06-11T19:00:00Z', 'group', 'A', 'MEX', 'RSA', 2, 1, 'FINISHED',
        'Estadio Azteca', '2026-06-11 21:00:00');
    PRAGMA user_version = 3;)sql";
const char* kHistoricV4 = R"sql(
    CREATE TABLE favorites (team_code TEXT PRIMARY KEY, created_at TEXT NOT NULL DEFAULT (datetime('now')));
    INSERT INTO favorites VALUES ('MEX', '2026-06-02 00:00:00');
    PRAGMA user_version = 4;)sql";

class SchemaTest : public ::testing::Test {
protected:
    fs::path db_path() const { return temp.path / "app.db"; }

    // Writes a file the way an earlier release left it, at `version`.
    void write_historic(int version)
    {
        // The connection closes when the function returns, so the caller opens a finished file
        // that nobody else holds.
        auto db = Connection::open(db_path().string());
        const char* scripts[] = {kHistoricV1, kHistoricV2, kHistoricV3, kHistoricV4};
        // The scripts build on one another: version 3 runs the first three in turn, as the ALTER
        // TABLE of the second needs the table of the first. `version` must be from 1 to 4.
        for (int v = 1; v <= version; ++v)
            db.exec(scripts[v - 1]);
    }

    TempDir temp;
};

TEST_F(SchemaTest, AFreshFileReachesVersion5WithTablesIndexesAndSeeds)
{
    auto db = open_app_database(db_path());
    EXPECT_EQ(get_schema_version(db), 5);
    EXPECT_EQ(schema_lines(db), kFullSchema);
    EXPECT_EQ(rows(db, "SELECT key || '=' || value || ' ' || coalesce(deleted_at, 'live') FROM app_config ORDER BY key"),
              (std::vector<std::string>{"language=zh-CN live", "sidebar_collapsed=false live", "theme=light live"}));
    // The journal mode is stored in the file, but the busy timeout belongs to the connection, so
    // it has to be read from the one that open_app_database returned.
    EXPECT_EQ(rows(db, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    auto timeout = db.prepare("PRAGMA busy_timeout");
    ASSERT_TRUE(timeout.step());
    EXPECT_EQ(timeout.integer(0), 5000);
}

TEST_F(SchemaTest, AFileAtEachOlderVersionMigratesAndKeepsItsRows)
{
    struct Case {
        int version;
        std::vector<std::string> config;  // app_config after migration
    };
    const Case cases[] = {
        // Version 0 with rows cannot exist: step 1 creates the table.
        {1, {"language=zh-CN 2026-01-01 08:00:00 live", "reminder_enabled=false 2026-01-03 10:00:00 live",
             "sidebar_collapsed=true 2026-01-01 08:00:00 live", "theme=dark 2026-01-01 08:00:00 live"}},
        {2, {"language=zh-CN 2026-01-01 08:00:00 live", "reminder_enabled=false 2026-01-03 10:00:00 deleted",
             "sidebar_collapsed=true 2026-01-01 08:00:00 live", "theme=dark 2026-01-01 08:00:00 live"}},
        {3, {"language=zh-CN 2026-01-01 08:00:00 live", "reminder_enabled=false 2026-01-03 10:00:00 deleted",
             "sidebar_collapsed=true 2026-01-01 08:00:00 live", "theme=dark 2026-01-01 08:00:00 live"}},
        {4, {"language=zh-CN 2026-01-01 08:00:00 live", "reminder_enabled=false 2026-01-03 10:00:00 deleted",
             "sidebar_collapsed=true 2026-01-01 08:00:00 live", "theme=dark 2026-01-01 08:00:00 live"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from version " + std::to_string(c.version));
        // The cases share one directory. The first pass finds no file, which fs::remove accepts;
        // later passes must start clean, or the first script would fail on the existing app_config
        // table.
        fs::remove(db_path());
        write_historic(c.version);
        auto db = open_app_database(db_path());
        EXPECT_EQ(get_schema_version(db), 5);
        EXPECT_EQ(schema_lines(db), kFullSchema);
        // Rows from before the upgrade are untouched, stamps included.
        EXPECT_EQ(rows(db, R"sql(SELECT key || '=' || value || ' ' || created_at || ' '
                                 || CASE WHEN deleted_at IS NULL THEN 'live' ELSE 'deleted' END
                                 FROM app_config ORDER BY key)sql"),
                  c.config);
        // The scripts for versions 1 and 2 have no teams or matches, so there are no older rows to
        // compare.
        if (c.version >= 3) {
            EXPECT_EQ(rows(db, "SELECT code || name_zh || updated_at FROM teams"),
                      std::vector<std::string>{"MEX墨西哥2026-06-01 00:00:00"});
            // The columns are joined without separators: id 1, MEX, RSA, scores 2 and 1, then
            // FINISHED. A lost score would make the line "NULL".
            EXPECT_EQ(rows(db, "SELECT id || home || away || home_score || away_score || status FROM matches"),
                      std::vector<std::string>{"1MEXRSA21FINISHED"});
        }
        if (c.version >= 4) {
            EXPECT_EQ(rows(db, "SELECT team_code || created_at FROM favorites"),
                      std::vector<std::string>{"MEX2026-06-02 00:00:00"});
        }
    }
}

TEST_F(SchemaTest, RerunningTheFirstStepKeepsAChangedTheme)
{
    // A process that died after step 1's statements but before its version write.
    {
        auto db = Connection::open(db_path().string());
        db.exec(kHistoricV1);
        // Version 0 makes the opening run step 1 again over a table that already exists. With
        // language removed and theme still 'dark', the step has to put back the missing seed
        // without resetting theme to its seed value 'light'.
        db.exec("PRAGMA user_version = 0; DELETE FROM app_config WHERE key = 'language'");
    }
    auto db = open_app_database(db_path());
    EXPECT_EQ(get_schema_version(db), 5);
    EXPECT_EQ(rows(db, "SELECT value FROM app_config WHERE key = 'theme'"), std::vector<std::string>{"dark"});
    EXPECT_EQ(rows(db, "SELECT value FROM app_config WHERE key = 'language'"), std::vector<std::string>{"zh-CN"});
}

TEST_F(SchemaTest, AnInterruptedColumnStepDoesNotBlockLaterStarts)
{
    // The column exists although the version write of step 2 never happened.
    write_historic(2);
    // The temporary connection is destroyed at the end of this statement, before the opening
    // below. SQLite refuses to add a column that already exists, so step 2 must cope with finding
    // deleted_at in place.
    Connection::open(db_path().string()).exec("PRAGMA user_version = 1");
    auto db = open_app_database(db_path());
    EXPECT_EQ(get_schema_version(db), 5);
    EXPECT_EQ(schema_lines(db), kFullSchema);
    // The old mark survives only if the existing column is kept, not dropped and made anew.
    EXPECT_EQ(rows(db, "SELECT deleted_at FROM app_config WHERE key = 'reminder_enabled'"),
              std::vector<std::string>{"2026-01-04 11:00:00"});
}

TEST_F(SchemaTest, AVersionOutOfRangeFailsAndLeavesTheFileAlone)
{
    struct Case {
        int version;
        const char* message;
    };
    // The cases take the first version above the supported 5, a negative one, and both ends of the
    // signed 32-bit range of user_version. The lowest is written as a subtraction because
    // 2147483648 does not fit an int literal.
    const Case cases[] = {
        {6, "数据库版本(6)高于应用支持的版本(5), 请升级应用"},
        {2147483647, "数据库版本(2147483647)高于应用支持的版本(5), 请升级应用"},
        {-1, "未知的数据库版本: -1"},
        {-2147483647 - 1, "未知的数据库版本: -2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        fs::remove(db_path());
        {
            auto db = Connection::open(db_path().string());
            db.exec("CREATE TABLE future (x); INSERT INTO future VALUES (1)");
            set_schema_version(db, c.version);
        }
        // Read after the inner block has closed its connection, so the bytes are the finished
        // file.
        const std::string before = read_bytes(db_path());
        try {
            open_app_database(db_path());
            ADD_FAILURE() << "expected a failure";
        } catch (const AppError& error) {
            EXPECT_EQ(error.code(), std::string("INTERNAL"));
            EXPECT_EQ(error.message(), c.message);
        }
        // Switching a database to write-ahead logging changes its header, so equal bytes also show
        // that the version was refused before the journal mode was set.
        EXPECT_EQ(read_bytes(db_path()), before);
        EXPECT_FALSE(fs::exists(db_path().string() + "-wal")) << "the connection was not closed";
        // A plain connection is needed here, since open_app_database would refuse the file again.
        auto db = Connection::open(db_path().string());
        EXPECT_EQ(get_schema_version(db), c.version);
        EXPECT_EQ(rows(db, "SELECT CAST(count(*) AS TEXT) FROM sqlite_master WHERE name = 'app_config'"),
                  std::vector<std::string>{"0"});
    }
}

TEST_F(SchemaTest, AFailingStatementKeepsTheLastCompletedVersion)
{
    {
        auto db = Connection::open(db_path().string());
        // Version 1 makes the opening skip step 1 and start at step 2, whose ALTER TABLE then
        // meets a view named app_config. The view has no deleted_at, so the step tries to add it
        // and SQLite reports an error.
        db.exec("CREATE TABLE settings_v0 (key TEXT, value TEXT);"
                "CREATE VIEW app_config AS SELECT key, value FROM settings_v0;"
                "PRAGMA user_version = 1");
    }
    try {
        open_app_database(db_path());
        ADD_FAILURE() << "expected a failure";
    } catch (const AppError& error) {
        EXPECT_EQ(error.code(), std::string("DATABASE_ERROR"));
        EXPECT_EQ(error.message(), "数据库错误: Cannot add a column to a view");
    }
    auto db = Connection::open(db_path().string());
    // The version is written only for a completed step, so the next start tries step 2 again.
    EXPECT_EQ(get_schema_version(db), 1);
}

TEST_F(SchemaTest, SettingsAreStampedInLocalTimeAndEverythingElseInUtc)
{
    const char* old_tz = std::getenv("TZ");
    // Copied because a later setenv may invalidate the text that getenv returned; afterwards
    // old_tz serves only to tell an unset variable from a set one.
    const std::string saved = old_tz ? old_tz : "";
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    {
        // The zone must be set before this opening, because the seeded settings get their stamps
        // during it.
        auto db = open_app_database(db_path());
        // The stamp columns are left out so that the defaults of the schema fill them.
        db.exec("INSERT INTO teams (code, name_zh, name_en) VALUES ('MEX', '墨西哥', 'Mexico');"
                "INSERT INTO favorites (team_code) VALUES ('MEX');"
                "INSERT INTO predictions (match_id, pick) VALUES (1, 'DRAW');"
                "INSERT INTO matches (id, utc_kickoff) VALUES (1, '2026-06-11T19:00:00Z')");
        // Hours between each stamp and UTC now, rounded: Shanghai is eight hours ahead all year.
        const auto offsets = rows(db, R"sql(
            SELECT 'app_config ' || CAST(round((julianday(created_at) - julianday('now')) * 24) AS INTEGER)
                FROM app_config WHERE key = 'theme'
            UNION ALL SELECT 'teams ' || CAST(round((julianday(updated_at) - julianday('now')) * 24) AS INTEGER) FROM teams
            UNION ALL SELECT 'matches ' || CAST(round((julianday(updated_at) - julianday('now')) * 24) AS INTEGER) FROM matches
            UNION ALL SELECT 'favorites ' || CAST(round((julianday(created_at) - julianday('now')) * 24) AS INTEGER) FROM favorites
            UNION ALL SELECT 'predictions ' || CAST(round((julianday(created_at) - julianday('now')) * 24) AS INTEGER) FROM predictions)sql");
        // julianday reads each stamp as UTC. At 12:00 UTC a local stamp says 20:00 and gives 8, a
        // UTC stamp gives 0; rounding absorbs the moments between insert and query.
        EXPECT_EQ(offsets, (std::vector<std::string>{"app_config 8", "teams 0", "matches 0", "favorites 0", "predictions 0"}));
    }
    // The zone belongs to the whole process, so later tests would inherit it if it were not put
    // back.
    if (old_tz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

} // namespace
} // namespace terrace
