#pragma once
// The two records of the tournament that the whole core reads, Match and Team, with the status
// category, the stage keys and the only readers of the tables `matches` and `teams`. Nothing keeps
// matches between calls: every caller loads the table afresh.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace terrace {

class Database;
class Statement;

enum class MatchStatus : std::uint8_t { Scheduled = 0, Live = 1, Finished = 2, Postponed = 3 };

// The JSON word of a category, e.g. "LIVE".
const char* status_word(MatchStatus status);

// Maps any status text (trimmed, ASCII letters upper-cased) to its category; a text in none of
// the live, finished or postponed lists is SCHEDULED.
MatchStatus status_category(std::string_view text);

inline constexpr const char* kStageGroup = "group";
inline constexpr const char* kStageRoundOf32 = "round_of_32";
inline constexpr const char* kStageRoundOf16 = "round_of_16";
inline constexpr const char* kStageQuarter = "quarter";
inline constexpr const char* kStageSemi = "semi";
inline constexpr const char* kStageThirdPlace = "third_place";
inline constexpr const char* kStageFinal = "final";

struct StageRow {
    std::string_view key;
    std::string_view label;
};

// The six knockout stages in bracket order with their labels; the group stage has no row.
inline constexpr std::array<StageRow, 6> STAGE_TABLE = {{
    {kStageRoundOf32, "32 强"},
    {kStageRoundOf16, "16 强"},
    {kStageQuarter, "1/4 决赛"},
    {kStageSemi, "半决赛"},
    {kStageThirdPlace, "季军赛"},
    {kStageFinal, "决赛"},
}};

// One match as the page and every service see it. `utc_kickoff` is the stored text unchanged;
// `beijing_kickoff` is derived from it and never stored.
struct Match {
    std::int64_t id = 0;
    std::string utc_kickoff;
    std::string beijing_kickoff;
    std::string stage;
    std::string group;
    std::string home;
    std::string away;
    std::optional<std::int64_t> home_score;
    std::optional<std::int64_t> away_score;
    MatchStatus status = MatchStatus::Scheduled;
    std::string venue;
};

struct Team {
    std::string code;
    std::string name_zh;
    std::string name_en;
    std::string group;
};

// The page records: keys in declaration order, absent scores as null.
nlohmann::ordered_json to_json(const Match& match);
nlohmann::ordered_json to_json(const Team& team);
nlohmann::ordered_json to_json(const std::vector<Match>& matches);
nlohmann::ordered_json to_json(const std::vector<Team>& teams);

// Row readers of the two loaders. Every text column must hold valid UTF-8 text, `id` an integer,
// a score NULL or an integer; anything else throws AppError::database.
Match read_match_row(const Statement& row);
Team read_team_row(const Statement& row);

// All stored matches ordered by kickoff text, then id; all teams ordered by group, then code.
// All or nothing: the first bad row fails the read with AppError::database. They hold the
// database lock only while reading.
std::vector<Match> load_matches(Database& database);
std::vector<Team> load_teams(Database& database);

} // namespace terrace
