#include "database/schema.h"

#include <iterator>
#include <string>
#include <system_error>

#include "app_error.h"
#include "logger.h"

namespace terrace {

namespace {

// One migration step: the log text of its Info record and the work that moves the schema from
// the version before it to the next one.
struct MigrationStep {
    const char* log_text;
    void (*run)(Connection& connection);
};

// Every statement below creates only what is missing, so a step interrupted after some of its
// statements can run again; app_config is the one table whose stamps are local machine time.
void create_app_config(Connection& connection)
{
    connection.exec(R"sql(
        CREATE TABLE IF NOT EXISTS app_config (
            key        TEXT PRIMARY KEY,
            value      TEXT NOT NULL,
            created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
            updated_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
        );
        INSERT INTO app_config (key, value) VALUES ('theme', 'light') ON CONFLICT(key) DO NOTHING;
        INSERT INTO app_config (key, value) VALUES ('language', 'zh-CN') ON CONFLICT(key) DO NOTHING;
        INSERT INTO app_config (key, value) VALUES ('sidebar_collapsed', 'false') ON CONFLICT(key) DO NOTHING;
    )sql");
}

bool app_config_has_deleted_at(Connection& connection)
{
    auto query = connection.prepare("SELECT 1 FROM pragma_table_info('app_config') WHERE name = 'deleted_at'");
    return query.step();
}

// ALTER TABLE ... ADD COLUMN is the one statement that cannot simply run twice. A start that was
// interrupted after it but before the version write would otherwise fail with "duplicate column
// name" on every later start, so the column is added only when it is not there yet.
void add_soft_delete(Connection& connection)
{
    if (app_config_has_deleted_at(connection))
        return;
    connection.exec("ALTER TABLE app_config ADD COLUMN deleted_at TEXT DEFAULT NULL");
}

void create_teams_and_matches(Connection& connection)
{
    connection.exec(R"sql(
        CREATE TABLE IF NOT EXISTS teams (
            code       TEXT PRIMARY KEY,
            name_zh    TEXT NOT NULL,
            name_en    TEXT NOT NULL,
            group_name TEXT NOT NULL DEFAULT '',
            updated_at TEXT NOT NULL DEFAULT (datetime('now'))
        );
        CREATE TABLE IF NOT EXISTS matches (
            id          INTEGER PRIMARY KEY,
            utc_kickoff TEXT NOT NULL,
            stage       TEXT NOT NULL DEFAULT 'group',
            group_name  TEXT NOT NULL DEFAULT '',
            home        TEXT NOT NULL DEFAULT '',
            away        TEXT NOT NULL DEFAULT '',
            home_score  INTEGER DEFAULT NULL,
            away_score  INTEGER DEFAULT NULL,
            status      TEXT NOT NULL DEFAULT 'SCHEDULED',
            venue       TEXT NOT NULL DEFAULT '',
            updated_at  TEXT NOT NULL DEFAULT (datetime('now'))
        );
        CREATE INDEX IF NOT EXISTS idx_matches_kickoff ON matches (utc_kickoff);
        CREATE INDEX IF NOT EXISTS idx_matches_group ON matches (group_name);
        CREATE INDEX IF NOT EXISTS idx_matches_stage ON matches (stage);
    )sql");
}

void create_favorites(Connection& connection)
{
    connection.exec(R"sql(
        CREATE TABLE IF NOT EXISTS favorites (
            team_code  TEXT PRIMARY KEY,
            created_at TEXT NOT NULL DEFAULT (datetime('now'))
        );
    )sql");
}

// match_id names a row of matches by convention only; no table of the schema declares a foreign
// key, so foreign-key enforcement being on never refuses or removes a row.
void create_predictions(Connection& connection)
{
    connection.exec(R"sql(
        CREATE TABLE IF NOT EXISTS predictions (
            match_id   INTEGER PRIMARY KEY,
            pick       TEXT NOT NULL,
            created_at TEXT NOT NULL DEFAULT (datetime('now'))
        );
    )sql");
}

// Step i (counting from 0) moves the schema from version i to version i + 1.
constexpr MigrationStep kSteps[] = {
    {"数据库迁移: v0 -> v1", create_app_config},
    {"数据库迁移: v1 -> v2（软删除支持）", add_soft_delete},
    {"数据库迁移: v2 -> v3（世界杯 teams/matches 表）", create_teams_and_matches},
    {"数据库迁移: v3 -> v4（favorites 关注球队表）", create_favorites},
    {"数据库迁移: v4 -> v5（predictions 我的竞猜表，纯本地虚拟）", create_predictions},
};
static_assert(std::size(kSteps) == kSchemaVersion, "one migration step per schema version");

} // namespace

std::int32_t get_schema_version(Connection& connection)
{
    auto query = connection.prepare("PRAGMA user_version");
    if (!query.step())
        throw AppError::database("PRAGMA user_version returned no row");
    return static_cast<std::int32_t>(query.integer(0));
}

void set_schema_version(Connection& connection, std::int32_t version)
{
    // A pragma takes no bound parameters; the value is an integer formatted here, never outside text.
    connection.exec("PRAGMA user_version = " + std::to_string(version));
}

void migrate(Connection& connection)
{
    std::int32_t version = get_schema_version(connection);
    if (version > kSchemaVersion) {
        throw AppError::custom("数据库版本(" + std::to_string(version) + ")高于应用支持的版本("
                               + std::to_string(kSchemaVersion) + "), 请升级应用");
    }
    for (;;) {
        if (version == kSchemaVersion) {
            LOG_INFO(log::kTargetSchema, "数据库迁移完成, 当前版本: " + std::to_string(version));
            return;
        }
        if (version < 0)
            throw AppError::custom("未知的数据库版本: " + std::to_string(version));
        const MigrationStep& step = kSteps[version];
        LOG_INFO(log::kTargetSchema, step.log_text);
        // No transaction: each statement commits on its own, and the version is written only
        // after the whole step succeeded, so a failure leaves the last completed version behind.
        step.run(connection);
        set_schema_version(connection, version + 1);
        version = get_schema_version(connection);
    }
}

Connection open_app_database(const std::filesystem::path& path)
{
    // The connection accepts URI file names, so a relative path that happens to begin with
    // "file:" (a data directory under an odd HOME) would be read as a URI whose query could
    // change the open mode or the VFS. An absolute path always names a plain file.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        throw AppError::io(error.message());
    // A failure in either call destroys the connection, which closes it before the error leaves.
    Connection connection = Connection::open(absolute.string());
    migrate(connection);
    return connection;
}

} // namespace terrace
