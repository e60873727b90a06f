#pragma once
// The knockout bracket: the stored knockout matches grouped by stage in bracket order.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "match/match.h"

namespace terrace {

class Database;

struct BracketRound {
    std::string stage;
    std::string stage_label;
    std::vector<Match> matches;  // in load order
};

// One round per row of STAGE_TABLE that has matches, in table order. Stages are compared byte for
// byte, so a stage stored with other letter case belongs to no round.
std::vector<BracketRound> compute_bracket(const std::vector<Match>& matches);

std::vector<BracketRound> build_bracket(Database& database);

nlohmann::ordered_json to_json(const std::vector<BracketRound>& rounds);

} // namespace terrace
