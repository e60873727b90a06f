#pragma once
// The football-data refresh: fetch the competition's match list with the user's token, pair its
// matches with the stored ones by UTC date and team codes, and write new scores and statuses for
// the pairs that differ. Runs on worker threads only (it waits on the network); the database lock
// is held for the read and for the write, never across the request.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "match/match.h"
#include "match/schedule_import.h"

namespace terrace {

struct AppState;

inline constexpr const char* kFootballDataTokenEnv = "FOOTBALL_DATA_TOKEN";

// Reads one live configuration value (nothing when absent or deleted); throws AppError.
using ConfigValueReader = std::function<std::optional<std::string>(AppState&, const std::string&)>;

// The reader the product uses: get_config_value of the configuration store.
std::optional<std::string> read_config_value(AppState& state, const std::string& key);

// The configured token, trimmed, unless blank or unreadable; else the environment variable,
// trimmed, unless blank or not UTF-8; else nothing. Never throws.
std::optional<std::string> resolve_football_data_token(AppState& state,
                                                       const ConfigValueReader& read_config = read_config_value);

// One refresh; returns the number of stored matches changed. Without a token nothing is
// requested and the result is 0. A token holding a control character or a line break is refused
// before any request. Throws AppError (Custom for the request, status and body, Database for the
// tables).
std::size_t refresh_from_football_data(AppState& state, const std::optional<std::string>& token,
                                       std::chrono::milliseconds timeout = kMatchDataTimeout);

// Whether `now` lies in some match's window, from 30 minutes before its kickoff to 135 minutes
// after, or to kLongestMatch after while the match is stored live (extra time and penalties),
// both ends included. Kickoffs that do not parse open no window.
bool inside_match_window(const std::vector<Match>& matches, std::chrono::system_clock::time_point now);

// The refresh, but only inside a match window (0 without a request otherwise).
std::size_t refresh_scores(AppState& state, std::chrono::system_clock::time_point now,
                           std::chrono::milliseconds timeout = kMatchDataTimeout);

// The refresh, unconditionally.
std::size_t backfill_scores(AppState& state, std::chrono::milliseconds timeout = kMatchDataTimeout);

} // namespace terrace
