#pragma once
// The football-data match list as the score refresh reads it, and the pairing of its matches
// with stored matches. No network, no database. Pure functions, any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "match/match.h"

namespace terrace {

struct FdTeam {
    std::optional<std::string> tla;
    std::optional<std::string> name;
};

struct FdScoreLine {
    std::optional<std::int64_t> home;
    std::optional<std::int64_t> away;
};

// football-data's `fullTime` counts every goal the match had, so after a penalty shoot-out it
// holds the shoot-out goals too (a 1-1 won 4-3 on penalties reads 5-4, `duration`
// PENALTY_SHOOTOUT). `regularTime`, `extraTime` and `penalties` are the parts it is made of.
struct FdScore {
    std::optional<FdScoreLine> full_time;
    std::optional<std::string> duration;  // REGULAR, EXTRA_TIME or PENALTY_SHOOTOUT
    std::optional<FdScoreLine> regular_time;
    std::optional<FdScoreLine> extra_time;
    std::optional<FdScoreLine> penalties;
};

// One match of the list; the service sends many more keys, which are ignored.
struct FdMatch {
    std::optional<std::string> utc_date;
    std::optional<std::string> status;
    std::optional<FdTeam> home_team;
    std::optional<FdTeam> away_team;
    std::optional<FdScore> score;
};

struct FdDoc {
    std::vector<FdMatch> matches;
};

// The sizes a football-data match list may have. The real answer is about 200 KB for the 104
// matches, with texts such as crest URLs of under a hundred characters; the limits leave a wide
// margin, and refuse a hostile answer of a million matches at the first match too many.
inline constexpr std::size_t kFootballDataMaxBodyBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kFootballDataMaxItems = 1000;     // matches, and any other list or object
inline constexpr std::size_t kFootballDataMaxTextChars = 1000;

// Reads the body leniently (see net/lenient_json.h); a list or text over the limits above is
// refused like a malformed body. Throws AppError::json.
// In positional form a score is [fullTime, duration, regularTime, extraTime, penalties], of which
// only the first place is required.
FdDoc parse_football_data(std::string_view body);

// The score a match is stored with: `fullTime`, except after a penalty shoot-out, where the
// shoot-out goals are taken out so that both sources agree (openfootball keeps them apart):
// `regularTime` plus `extraTime` for a side where both are given, else `fullTime` minus
// `penalties`, else `fullTime` as it stands (no shoot-out goals given means none to take out). A
// side that would come out negative or overflow is none: such a document contradicts itself.
FdScoreLine stored_score_line(const FdScore& score);

// The pairing key: the kickoff's UTC date "%Y-%m-%d", then the home and away codes (trimmed,
// ASCII upper-cased). Nothing when the kickoff does not parse or a code is empty.
using MatchKey = std::tuple<std::string, std::string, std::string>;
std::optional<MatchKey> match_key(std::string_view kickoff, std::string_view home, std::string_view away);

// The code of a football-data team: its tla, else the code of its English name, else that name
// trimmed and upper-cased; empty when it has neither.
std::string fd_team_code(const FdTeam& team);

// The stored matches that football-data changes, as copies carrying the new status and scores,
// in the order of the football-data list, each stored match at most once: when two list entries
// pair with the same stored match, the later entry's values decide whether it changed. `stored` is in load order; for two
// stored matches with the same key the later one is paired.
std::vector<Match> compute_fd_changes(const std::vector<Match>& stored, const FdDoc& document);

} // namespace terrace
