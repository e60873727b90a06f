/*
 * Turns a flat match list into rounds by stage and writes them as JSON. build_bracket loads the
 * matches for compute_bracket, and to_json keeps the order of the rounds it is given.
 */
#include "match/bracket.h"

namespace terrace {

std::vector<BracketRound> compute_bracket(const std::vector<Match>& matches)
{
    std::vector<BracketRound> rounds;
    for (const auto& row : STAGE_TABLE) {
        BracketRound round{std::string(row.key), std::string(row.label), {}};
        // Scanning the whole list for each row keeps load order within a round; a match whose
        // stage has no row is left out.
        for (const auto& match : matches) {
            if (match.stage == row.key)
                round.matches.push_back(match);
        }
        if (!round.matches.empty())
            rounds.push_back(std::move(round));
    }
    return rounds;
}

std::vector<BracketRound> build_bracket(Database& database) { return compute_bracket(load_matches(database)); }

nlohmann::ordered_json to_json(const std::vector<BracketRound>& rounds)
{
    auto out = nlohmann::ordered_json::array();
    for (const auto& round : rounds) {
        nlohmann::ordered_json entry;
        entry["stage"] = round.stage;
        entry["stageLabel"] = round.stage_label;
        entry["matches"] = to_json(round.matches);
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace terrace
