#pragma once
// The group tables, computed on every call from the stored teams and the finished group matches.
// Nothing is stored; the functions are pure apart from the loading wrapper.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "match/match.h"

namespace terrace {

class Database;

struct Standing {
    std::string team_code;
    std::int64_t played = 0;
    std::int64_t win = 0;
    std::int64_t draw = 0;
    std::int64_t loss = 0;
    std::int64_t gf = 0;
    std::int64_t ga = 0;
    std::int64_t gd = 0;
    std::int64_t points = 0;
};

struct GroupStanding {
    std::string group;
    std::vector<Standing> rows;  // in table order
};

Standing new_standing_row(std::string code);
// Adds one counted match with `goals_for` scored and `goals_against` conceded.
void apply_result(Standing& row, std::int64_t goals_for, std::int64_t goals_against);
// Points, then goal difference, then goals scored (more ranks first), then the code in byte order.
bool standings_order(const Standing& a, const Standing& b);

// Seeds a zero row for every team with a group, counts every FINISHED match with a group and both
// scores, and returns the groups in byte order of their names, each sorted by standings_order.
std::vector<GroupStanding> compute_standings(const std::vector<Team>& teams, const std::vector<Match>& matches);

// Teams first, then matches, each through its loader.
std::vector<GroupStanding> build_standings(Database& database);

nlohmann::ordered_json to_json(const Standing& row);
nlohmann::ordered_json to_json(const std::vector<GroupStanding>& groups);

} // namespace terrace
