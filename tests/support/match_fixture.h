#pragma once
// A real app.db in a fresh temporary directory, migrated like the application's own, plus
// compact writers for test rows. The application handle around it is a FakeApp, so command
// bodies can run against it.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "store/schema.h"
#include "store/sqlite.h"
#include "fake_app.h"
#include "store/state.h"
#include "temp_dir.h"

namespace terrace::testing {

// One match row; the defaults are those of the table. Rows read short with the builders:
// MatchRow::at(1, "2026-06-11T19:00:00Z", "MEX", "RSA").in_group("A").scored(2, 1).with_status("FINISHED").
struct MatchRow {
    static MatchRow at(std::int64_t id, std::string kickoff, std::string home = "", std::string away = "")
    {
        MatchRow row;
        row.id = id;
        row.kickoff = std::move(kickoff);
        row.home = std::move(home);
        row.away = std::move(away);
        return row;
    }
    MatchRow in_group(std::string value) const
    {
        auto row = *this;
        row.group = std::move(value);
        return row;
    }
    MatchRow in_stage(std::string value) const
    {
        auto row = *this;
        row.stage = std::move(value);
        return row;
    }
    MatchRow scored(std::optional<std::int64_t> home_goals, std::optional<std::int64_t> away_goals) const
    {
        auto row = *this;
        row.home_score = home_goals;
        row.away_score = away_goals;
        return row;
    }
    MatchRow with_status(std::string value) const
    {
        auto row = *this;
        row.status = std::move(value);
        return row;
    }

    std::int64_t id = 0;
    std::string kickoff;
    std::string stage = "group";
    std::string group;
    std::string home;
    std::string away;
    std::optional<std::int64_t> home_score;
    std::optional<std::int64_t> away_score;
    std::string status = "SCHEDULED";
    std::string venue;
};

inline void insert_team(Connection& connection, const std::string& code, const std::string& name_zh,
                        const std::string& name_en, const std::string& group)
{
    connection.prepare("INSERT INTO teams (code, name_zh, name_en, group_name) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, code)
        .bind(2, name_zh)
        .bind(3, name_en)
        .bind(4, group)
        .run();
}

inline void insert_match(Connection& connection, const MatchRow& row)
{
    connection
        .prepare("INSERT INTO matches (id, utc_kickoff, stage, group_name, home, away, home_score, away_score, "
                 "status, venue) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
        .bind(1, row.id)
        .bind(2, row.kickoff)
        .bind(3, row.stage)
        .bind(4, row.group)
        .bind(5, row.home)
        .bind(6, row.away)
        .bind(7, row.home_score)
        .bind(8, row.away_score)
        .bind(9, row.status)
        .bind(10, row.venue)
        .run();
}

// app.db in a temporary directory, migrated to the current schema, behind a FakeApp.
class MatchDatabase {
public:
    MatchDatabase()
    {
        auto connection = open_app_database(m_dir.path() / "app.db");
        m_app = std::make_unique<FakeApp>(std::make_unique<AppState>(std::move(connection)), m_dir.path());
    }

    FakeApp& app() { return *m_app; }
    Database& db() { return m_app->state().db; }
    const std::filesystem::path& dir() const { return m_dir.path(); }

    void exec(const std::string& sql)
    {
        db().with([&](Connection& connection) { connection.exec(sql); });
    }
    void add_team(const std::string& code, const std::string& group, const std::string& name_zh = "",
                  const std::string& name_en = "")
    {
        db().with([&](Connection& connection) { insert_team(connection, code, name_zh, name_en, group); });
    }
    void add_match(const MatchRow& row)
    {
        db().with([&](Connection& connection) { insert_match(connection, row); });
    }

private:
    TempDir m_dir;  // declared first so that it outlives the connection
    std::unique_ptr<FakeApp> m_app;
};

} // namespace terrace::testing
