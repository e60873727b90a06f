#pragma once
// A snapshot of the moment: the live matches, today's matches in Beijing time and the next match
// to kick off. The page command and the tray updater (on a worker thread) both build it here.

#include <chrono>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "match/match.h"

namespace terrace {

class Database;

struct Overview {
    std::vector<Match> live;
    std::vector<Match> today;
    std::optional<Match> next_match;
};

// Pure: `now` decides "today", which scheduled kickoff is still ahead, and which live matches are
// stale (stored live more than kLongestMatch after kickoff; left out of `live`). A match whose
// kickoff does not parse is never in `today` nor the next match, but is live when its status is.
Overview compute_overview(const std::vector<Match>& matches, std::chrono::system_clock::time_point now);

// Loads the matches (the only failure: the loader's AppError) and computes the overview at `now`.
// Callers pass the time they read once, e.g. system_clock_now().
Overview build_overview(Database& database, std::chrono::system_clock::time_point now);

nlohmann::ordered_json to_json(const Overview& overview);

} // namespace terrace
