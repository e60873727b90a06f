/*
 * Runs the schedule import from start to end, with load_schedule as the driver. It counts the
 * stored matches, downloads and maps the document, upserts teams and then matches, emits one
 * outcome event and ends with the football-data refresh. Downloading and mapping finish before the
 * first write, so a failed download leaves both tables as they were. A failed import over stored
 * matches still ends in the ready event; over an empty table it ends in the error event.
 */
#include "match/schedule_import.h"

#include <exception>
#include <optional>

#include "base/app_error.h"
#include "base/app_handle.h"
#include "store/database.h"
#include "base/endpoints.h"
#include "base/logger.h"
#include "net/http_client.h"
#include "net/lenient_json.h"
#include "match/score.h"
#include "store/state.h"

namespace terrace {

namespace {

// The conflict target needs a unique code column. A known code is updated in place, so a repeated
// run adds no second row for it.
constexpr const char* kTeamUpsertSql =
    "INSERT INTO teams (code, name_zh, name_en, group_name, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, datetime('now')) "
    "ON CONFLICT(code) DO UPDATE SET name_zh = excluded.name_zh, name_en = excluded.name_en, "
    "group_name = excluded.group_name, updated_at = excluded.updated_at";

// On a known id every other column takes the incoming value, scores and status included, with no
// test of which side is newer. The football-data step must therefore follow the import, or the
// document could overwrite fresher scores.
constexpr const char* kMatchUpsertSql =
    "INSERT INTO matches (id, utc_kickoff, stage, group_name, home, away, home_score, away_score, status, venue, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, datetime('now')) "
    "ON CONFLICT(id) DO UPDATE SET utc_kickoff = excluded.utc_kickoff, stage = excluded.stage, "
    "group_name = excluded.group_name, home = excluded.home, away = excluded.away, "
    "home_score = excluded.home_score, away_score = excluded.away_score, status = excluded.status, "
    "venue = excluded.venue, updated_at = excluded.updated_at";

// Runs `body` in one deferred transaction. Unlike a bare COMMIT, a failing commit also rolls
// back, so the connection is never left inside an open transaction for the next caller.
template <class Body>
void in_transaction(Connection& connection, Body&& body)
{
    // BEGIN stands outside the try because, if it fails, there is no transaction of this call to
    // roll back.
    connection.exec("BEGIN DEFERRED");
    try {
        body();
        connection.exec("COMMIT");
    } catch (...) {
        try {
            connection.exec("ROLLBACK");
        } catch (const AppError&) {
            // SQLite may already have ended the transaction itself; nothing is left to undo.
        }
        // The caller sees the error of the body or of COMMIT; an AppError from ROLLBACK is dropped
        // above so that it cannot hide the cause.
        throw;
    }
}

std::int64_t count_matches(Database& database)
{
    return database.with([](Connection& connection) {
        auto statement = connection.prepare("SELECT COUNT(*) FROM matches");
        statement.step();
        return statement.integer(0);
    });
}

// The display text of any failure of a run. A reader's message may quote the body, so it is
// made valid UTF-8 before it travels in an event.
std::string display_text(const std::exception& error)
{
    if (const auto* app_error = dynamic_cast<const AppError*>(&error))
        return lenient_json::valid_utf8(app_error->message());
    return lenient_json::valid_utf8(error.what());
}

// Swallowing the failure keeps load_schedule going: an event that cannot be delivered must not
// stop the football-data step after it.
void emit_quietly(AppHandle& app, const char* event, const nlohmann::json& payload)
{
    try {
        app.emit_outcome(kScheduleOutcomeTopic, event, payload);
    } catch (const std::exception&) {
        // The page learns nothing from a failed emit, and the run has nothing else to tell it.
    }
}

// The import proper: fetch, map, write. Returns the number of match records written.
std::size_t import_schedule(Database& database, std::chrono::milliseconds timeout)
{
    const OpenfootballDoc document = fetch_schedule(schedule_source_urls(), timeout);
    const std::vector<Team> teams = build_team_rows(document);
    const std::vector<Match> matches = build_match_records(document);
    // Teams and matches commit separately, so a failure in the second call leaves the new team
    // rows in place.
    upsert_teams(database, teams);
    upsert_matches(database, matches);
    LOG_INFO(log::kTargetSchedule,
             "openfootball 赛程刷新完成：" + std::to_string(matches.size()) + " 场入库（覆盖旧队码映射）");
    return matches.size();
}

// A failure ends here as a warning, because the outcome of the import has already been emitted and
// does not depend on this step.
void run_football_data_step(AppHandle& app, std::chrono::milliseconds timeout)
{
    try {
        AppState& state = app.state();
        const auto token = resolve_football_data_token(state);
        const std::size_t changed = refresh_from_football_data(state, token, timeout);
        if (changed > 0) {
            LOG_INFO(log::kTargetLib, "football-data 增量刷新：" + std::to_string(changed) + " 场更新");
            emit_schedule_ready(app);
        }
    } catch (const std::exception& error) {
        LOG_WARN(log::kTargetLib, "football-data 增量刷新失败（忽略）: " + display_text(error));
    }
}

} // namespace

std::vector<std::string> schedule_source_urls()
{
    return {
        endpoints::data_url() + "/terrace/data/worldcup-2026.json",
        endpoints::schedule_mirror_url() + "/gh/openfootball/worldcup.json@master/2026/worldcup.json",
        endpoints::schedule_raw_url() + "/openfootball/worldcup.json/master/2026/worldcup.json",
    };
}

OpenfootballDoc fetch_schedule(const std::vector<std::string>& urls, std::chrono::milliseconds timeout)
{
    // This text reaches the caller only when urls is empty; otherwise each failing source
    // overwrites it.
    std::string last_failure = "无可用赛程数据源";
    for (const auto& url : urls) {
        HttpRequest request;
        request.url = url;
        request.timeout = timeout;
        request.max_body_bytes = kScheduleMaxBodyBytes;
        const HttpResponse response = http_send(request);
        // The order of the tests decides the message. A 404 with an HTML body is reported by its
        // status and not parsed, and an error that follows a 2xx head is caught before the body
        // reaches the parser.
        if (!response.head_received()) {
            last_failure = url + " 请求失败: " + response.error;
        } else if (response.status < 200 || response.status > 299) {
            last_failure = url + " 返回 HTTP " + http_status_text(response.status);
        } else if (!response.error.empty()) {
            last_failure = url + " 解析 JSON 失败: " + response.error;
        } else {
            try {
                OpenfootballDoc document = parse_openfootball(response.body);
                LOG_INFO(log::kTargetSchedule, "赛程数据源命中: " + url);
                return document;
            } catch (const AppError& error) {
                last_failure = url + " 解析 JSON 失败: " + error.detail();
            }
        }
        LOG_WARN(log::kTargetSchedule, "赛程源失败，尝试下一个 → " + last_failure);
    }
    throw AppError::custom("所有赛程数据源均失败: " + last_failure);
}

void upsert_teams(Database& database, const std::vector<Team>& teams)
{
    database.with([&](Connection& connection) {
        in_transaction(connection, [&] {
            auto statement = connection.prepare(kTeamUpsertSql);
            for (const auto& team : teams) {
                statement.bind(1, team.code).bind(2, team.name_zh).bind(3, team.name_en).bind(4, team.group);
                statement.run();
                // One prepared statement serves the whole list. SQLite refuses new bindings on a
                // statement that has been stepped and not reset, so this must come before the next
                // pass.
                statement.reset();
            }
        });
    });
}

void upsert_matches(Database& database, const std::vector<Match>& matches)
{
    database.with([&](Connection& connection) {
        in_transaction(connection, [&] {
            auto statement = connection.prepare(kMatchUpsertSql);
            for (const auto& match : matches) {
                statement.bind(1, match.id)
                    .bind(2, match.utc_kickoff)
                    .bind(3, match.stage)
                    .bind(4, match.group)
                    .bind(5, match.home)
                    .bind(6, match.away)
                    .bind(7, match.home_score)
                    .bind(8, match.away_score)
                    .bind(9, status_word(match.status))
                    .bind(10, match.venue);
                statement.run();
                statement.reset();
            }
        });
    });
}

void emit_schedule_ready(AppHandle& app) { emit_quietly(app, kScheduleReadyEvent, nullptr); }

void load_schedule(AppHandle& app, std::chrono::milliseconds timeout)
{
    bool cached = false;
    bool imported = false;
    std::optional<std::string> failure;
    try {
        Database& database = app.state().db;
        // Counted before the import, which fills the table itself: counted afterwards, a
        // successful first run would look like one that had a cache.
        cached = count_matches(database) > 0;
        try {
            import_schedule(database, timeout);
            imported = true;
        } catch (const std::exception& error) {
            // With an empty table there is nothing to fall back on, so the error goes to the outer
            // catch and sets failure. With 104 stored matches, say, it is only logged, and failure
            // stays empty.
            if (!cached)
                throw;
            LOG_WARN(log::kTargetSchedule, "openfootball 刷新失败，沿用本地缓存: " + display_text(error));
        }
    } catch (const std::exception& error) {
        failure = display_text(error);
    }

    if (!failure) {
        LOG_INFO(log::kTargetLib, !cached && imported ? "赛程预载完成（首次）" : "本地已有赛程缓存（或刷新沿用缓存）");
        emit_schedule_ready(app);
    } else {
        LOG_WARN(log::kTargetLib, "赛程预载失败（无本地缓存）: " + *failure);
        emit_quietly(app, kScheduleErrorEvent, *failure);
    }

    // Reached after success and failure alike. With no stored matches the refresh has nothing to
    // pair and changes nothing.
    run_football_data_step(app, timeout);
}

void spawn_schedule_preload(AppHandle& app)
{
    // The task holds a reference, so app must outlive it.
    app.spawn([&app] { load_schedule(app); });
}

} // namespace terrace
