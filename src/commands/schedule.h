#pragma once
// The read commands of the match data: schedule, today's matches, teams, standings, bracket,
// overview and favourites. All are synchronous and run on the main thread.

#include <optional>

#include <nlohmann/json.hpp>

#include "match/kickoff.h"
#include "match/schedule_query.h"

namespace terrace {

class Args;
class Dispatcher;

// `clock` is the one source of "now" for get_today_matches and get_overview; tests pass a clock
// they have set.
void register_schedule_commands(Dispatcher& dispatcher, Clock clock = system_clock_now);

// Reads the optional `filter` argument: missing or null is no filter; an object takes the keys
// team, group, stage and date (each text or null, other keys ignored); an array takes exactly
// those four in that order. Anything else refuses the call through Args::fail.
std::optional<ScheduleFilter> read_schedule_filter(const Args& args);

} // namespace terrace
