#pragma once
// The openfootball World Cup document as the import reads it, and its mapping to team rows and
// match records. Reading and mapping touch neither the network nor the database. Pure functions,
// any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "match/match.h"

namespace terrace {

struct OfScore {
    std::optional<std::vector<std::int64_t>> ft;  // full-time goals, team1 first
    // Goals after extra time, counting the 90 minutes too (e.g. ft [0,0], et [1,0]); only
    // knockout matches that went to extra time carry it. Penalty shoot-out goals ("p") are never
    // part of a score and are not read.
    std::optional<std::vector<std::int64_t>> et;
};

// One entry of `matches`. The document carries more (half-time scores, penalties, goal lists);
// only these fields are read, the rest is ignored.
struct OfMatch {
    std::optional<std::int64_t> num;
    std::optional<std::string> round;
    std::optional<std::string> date;
    std::optional<std::string> time;
    std::optional<std::string> team1;
    std::optional<std::string> team2;
    std::optional<OfScore> score;
    std::optional<std::string> group;
    std::optional<std::string> ground;
};

struct OpenfootballDoc {
    std::optional<std::string> name;
    std::vector<OfMatch> matches;
};

// The sizes an openfootball document may have. The real one is about 50 KB: 104 matches, 48
// teams, names of a few dozen characters. The limits leave a wide margin above it and keep a
// hostile source from filling app.db with a million rows or a name of megabytes.
inline constexpr std::size_t kScheduleMaxBodyBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kScheduleMaxItems = 1000;      // matches, and any other list or object
inline constexpr std::size_t kScheduleMaxTextChars = 200;   // names, venue, group, round, date, time

// Reads the document leniently (see net/lenient_json.h); a repeated key, a value of the wrong
// type, or a list or text over the limits above anywhere rejects it with AppError::json.
OpenfootballDoc parse_openfootball(std::string_view body);

// The UTC kickoff text "%Y-%m-%dT%H:%M:%SZ" of a local date and a clock time with an optional
// "UTC±h[:mm]" zone. A date that is not "%Y-%m-%d" gives the date followed by "T00:00:00Z"; an
// unreadable clock counts as 00:00 and an unreadable zone as UTC.
std::string compose_utc_kickoff(const std::optional<std::string>& date, const std::optional<std::string>& time);

// The stage key of a round text, e.g. "Semi-final" -> "semi"; anything unrecognised is "group".
std::string stage_from_round(const std::optional<std::string>& round);

// "Group A" -> "A": the text trimmed and one leading "Group " (exact case) removed.
std::string strip_group_prefix(const std::optional<std::string>& group);

// One team row per resolvable team named in a group-stage entry, in ascending code order; the
// first group label seen for a code fixes its group.
std::vector<Team> build_team_rows(const OpenfootballDoc& document);

// One match record per entry, in document order, none skipped. The score is `et` when it holds
// two numbers (a match decided in extra time), else `ft`; either makes the match finished.
std::vector<Match> build_match_records(const OpenfootballDoc& document);

} // namespace terrace
