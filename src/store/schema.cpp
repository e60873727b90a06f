#include "store/schema.h"

#include <string>
#include <system_error>

#include "base/app_error.h"
#include "base/logger.h"

namespace terrace {

namespace {

// Settings rows carry local-time stamps; every other table stamps in UTC.
constexpr const char* kStep1 = R"sql(
CREATE TABLE IF NOT EXISTS app_config (
    key        TEXT PRIMARY KEY,
    value      TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
INSERT INTO app_config (key, value) VALUES ('theme', 'light') ON CONFLICT(key) DO NOTHING;
INSERT INTO app_config (key, value) VALUES ('language', 'zh-CN') ON CONFLICT(key) DO NOTHING;
INSERT INTO app_config (key, value) VALUES ('sidebar_collapsed', 'false') ON CONFLICT(key) DO NOTHING;
)sql";

constexpr const char* kStep2 = "ALTER TABLE app_config ADD COLUMN deleted_at TEXT DEFAULT NULL";

constexpr const char* kStep3 = R"sql(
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
)sql";

constexpr const char* kStep4 = R"sql(
CREATE TABLE IF NOT EXISTS favorites (
    team_code  TEXT PRIMARY KEY,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

constexpr const char* kStep5 = R"sql(
CREATE TABLE IF NOT EXISTS predictions (
    match_id   INTEGER PRIMARY KEY,
    pick       TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

bool has_column(Connection& connection, const char* table, const char* column)
{
    auto query = connection.prepare("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    query.bind(1, table).bind(2, column);
    return query.step();
}

// Step 2 is the one step whose statement cannot simply run twice. Without a transaction around a
// step, a process that dies after the ALTER but before the version write leaves the column in
// place at version 1; the next start must then skip the ALTER instead of failing on the duplicate
// column for ever.
void add_deleted_at(Connection& connection)
{
    if (!has_column(connection, "app_config", "deleted_at"))
        connection.exec(kStep2);
}

struct Step {
    const char* log_text;
    void (*run)(Connection&);
};

const Step kSteps[kSchemaVersion] = {
    {"数据库迁移: v0 -> v1", [](Connection& c) { c.exec(kStep1); }},
    {"数据库迁移: v1 -> v2（软删除支持）", add_deleted_at},
    {"数据库迁移: v2 -> v3（世界杯 teams/matches 表）", [](Connection& c) { c.exec(kStep3); }},
    {"数据库迁移: v3 -> v4（favorites 关注球队表）", [](Connection& c) { c.exec(kStep4); }},
    {"数据库迁移: v4 -> v5（predictions 我的竞猜表，纯本地虚拟）", [](Connection& c) { c.exec(kStep5); }},
};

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
    // PRAGMA takes no bound parameters; the text is built from an integer only.
    connection.exec("PRAGMA user_version = " + std::to_string(version));
}

void migrate(Connection& connection)
{
    std::int32_t version = get_schema_version(connection);
    if (version > kSchemaVersion) {
        throw AppError::custom("数据库版本(" + std::to_string(version) + ")高于应用支持的版本("
                               + std::to_string(kSchemaVersion) + "), 请升级应用");
    }
    // Each step commits statement by statement and writes the new version only after all of them
    // succeeded, so a failure leaves the version at the last completed step and the next start
    // resumes there.
    while (true) {
        if (version == kSchemaVersion) {
            LOG_INFO(log::kTargetSchema, "数据库迁移完成, 当前版本: " + std::to_string(version));
            return;
        }
        if (version < 0)
            throw AppError::custom("未知的数据库版本: " + std::to_string(version));
        const Step& step = kSteps[version];
        LOG_INFO(log::kTargetSchema, step.log_text);
        step.run(connection);
        set_schema_version(connection, version + 1);
        version = get_schema_version(connection);
    }
}

Connection open_app_database(const std::filesystem::path& path)
{
    // The connection accepts URI file names; an absolute path can never be read as one. The path's
    // own bytes are used, so a directory name that is not UTF-8 still names the right file.
    std::error_code error;
    std::filesystem::path absolute = path.is_absolute() ? path : std::filesystem::absolute(path, error);
    if (error)
        throw AppError::database(error.message());
    Connection connection = Connection::open(absolute.string());
    migrate(connection);
    return connection;
}

} // namespace terrace
