#pragma once
// The schedule import: fetch the openfootball document from the first of three sources that
// answers, write its teams and matches into app.db, tell the pages through "schedule-ready" or
// "schedule-error", and finish with the football-data refresh. Runs on worker threads only (it
// waits on the network); it holds the database lock only for the cache test and for each of the
// two write transactions.

#include <chrono>
#include <string>
#include <vector>

#include "match/match.h"
#include "match/schedule_document.h"

namespace terrace {

class AppHandle;
class Database;

// The bound on every request to an outside service of the match data, body included.
inline constexpr std::chrono::milliseconds kMatchDataTimeout{20000};

inline constexpr const char* kScheduleReadyEvent = "schedule-ready";
inline constexpr const char* kScheduleErrorEvent = "schedule-error";
// The topic under which the latest of the two events is kept for pages that come later.
inline constexpr const char* kScheduleOutcomeTopic = "schedule";

// The three source URLs in the order they are tried (hosts from the endpoint settings).
std::vector<std::string> schedule_source_urls();

// Tries the sources in order and returns the first document that arrives with a 2xx status and
// reads cleanly. Each failing source is logged; when all fail, throws AppError::custom naming the
// last failure only.
OpenfootballDoc fetch_schedule(const std::vector<std::string>& urls, std::chrono::milliseconds timeout);

// Upserts of the two tables, each in one transaction under the lock; the first failing row rolls
// the whole list back (AppError::database). Nothing is ever deleted.
void upsert_teams(Database& database, const std::vector<Team>& teams);
void upsert_matches(Database& database, const std::vector<Match>& matches);

// Emits "schedule-ready" with a null payload as the schedule's latest outcome; a failure to emit
// is ignored.
void emit_schedule_ready(AppHandle& app);

// One full run: cache test, fetch, map, write teams then matches, the outcome event, then the
// football-data refresh (a second "schedule-ready" when it changed a match). Never throws.
void load_schedule(AppHandle& app, std::chrono::milliseconds timeout = kMatchDataTimeout);

// Starts load_schedule once on the worker pool; called by the setup step.
void spawn_schedule_preload(AppHandle& app);

} // namespace terrace
