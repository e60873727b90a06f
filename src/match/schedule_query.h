#pragma once
// The schedule queries behind get_schedule and get_today_matches: everything is read afresh with
// load_matches and narrowed in memory, so no outside text ever reaches SQL.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "match/match.h"

namespace terrace {

class Database;

// The optional narrowing of get_schedule, in its declared order. An absent field imposes
// nothing; a present one applies even when its text is empty.
struct ScheduleFilter {
    std::optional<std::string> team;   // home or away code, ASCII case ignored
    std::optional<std::string> group;  // group name, ASCII case ignored
    std::optional<std::string> stage;  // stage key, ASCII case ignored
    std::optional<std::string> date;   // byte prefix of the Beijing kickoff text
};

// Whether every present field of the filter holds for the match, tested in the order team,
// group, stage, date.
bool filter_accepts(const ScheduleFilter& filter, const Match& match);

// The matches that pass, in load order.
std::vector<Match> query_schedule(Database& database, const ScheduleFilter& filter);

// The matches of any status that kick off on the calendar day of `now` in Beijing time.
std::vector<Match> query_today_matches(Database& database, std::chrono::system_clock::time_point now);

} // namespace terrace
