/*
 * Turns teams and match results into ranked group tables, then into JSON. compute_standings works
 * on plain vectors: it seeds rows from the teams, folds counted matches into them through
 * apply_result, then sorts each group. build_standings feeds it from the database, and the to_json
 * overloads keep the order it produced. The tables are local to one call, so nothing carries over
 * to the next.
 */
#include "match/standings.h"

#include <algorithm>
#include <map>

namespace terrace {

Standing new_standing_row(std::string code)
{
    Standing row;
    row.team_code = std::move(code);
    return row;
}

void apply_result(Standing& row, std::int64_t goals_for, std::int64_t goals_against)
{
    row.played += 1;
    row.gf += goals_for;
    row.ga += goals_against;
    // Derived again from the totals, so it always agrees with them: a 3-1 followed by a 0-2 leaves
    // gf 3, ga 3 and gd 0.
    row.gd = row.gf - row.ga;
    if (goals_for > goals_against) {
        row.win += 1;
        row.points += 3;
    } else if (goals_for == goals_against) {
        row.draw += 1;
        row.points += 1;
    } else {
        row.loss += 1;
    }
}

bool standings_order(const Standing& a, const Standing& b)
{
    if (a.points != b.points)
        return a.points > b.points;
    if (a.gd != b.gd)
        return a.gd > b.gd;
    if (a.gf != b.gf)
        return a.gf > b.gf;
    // Within a group the codes are map keys and so unique, which means this last step leaves no
    // ties in a computed table.
    return a.team_code < b.team_code;
}

std::vector<GroupStanding> compute_standings(const std::vector<Team>& teams, const std::vector<Match>& matches)
{
    // Both maps order by the byte order of their keys (std::string compares as unsigned bytes).
    std::map<std::string, std::map<std::string, Standing>> tables;
    // Creates the group and the row on first use, so a code that appears only in a match still
    // gets a row. The returned reference stays valid while other rows are added, because std::map
    // never moves its nodes.
    const auto row_of = [&](const std::string& group, const std::string& code) -> Standing& {
        auto& table = tables[group];
        auto found = table.find(code);
        if (found == table.end())
            found = table.emplace(code, new_standing_row(code)).first;
        return found->second;
    };

    for (const auto& team : teams) {
        if (!team.group.empty())
            row_of(team.group, team.code);
    }
    for (const auto& match : matches) {
        // This also guards the dereferences of both scores below.
        if (match.group.empty() || match.status != MatchStatus::Finished || !match.home_score || !match.away_score)
            continue;
        // Both rows are created before either result is applied, so a match whose two codes are
        // equal adds both results to the one row.
        row_of(match.group, match.home);
        row_of(match.group, match.away);
        apply_result(row_of(match.group, match.home), *match.home_score, *match.away_score);
        // The scores are swapped for the away side: a 2-1 home win gives the home row 3 points and
        // gd 1, the away row a loss and gd -1.
        apply_result(row_of(match.group, match.away), *match.away_score, *match.home_score);
    }

    std::vector<GroupStanding> result;
    result.reserve(tables.size());
    for (auto& [group, table] : tables) {
        GroupStanding standing{group, {}};
        standing.rows.reserve(table.size());
        for (auto& entry : table)
            standing.rows.push_back(std::move(entry.second));
        std::stable_sort(standing.rows.begin(), standing.rows.end(), standings_order);
        result.push_back(std::move(standing));
    }
    return result;
}

std::vector<GroupStanding> build_standings(Database& database)
{
    const auto teams = load_teams(database);
    const auto matches = load_matches(database);
    return compute_standings(teams, matches);
}

nlohmann::ordered_json to_json(const Standing& row)
{
    nlohmann::ordered_json out;
    // ordered_json writes keys in insertion order, so the order of these lines is the order in the
    // output.
    out["teamCode"] = row.team_code;
    out["played"] = row.played;
    out["win"] = row.win;
    out["draw"] = row.draw;
    out["loss"] = row.loss;
    out["gf"] = row.gf;
    out["ga"] = row.ga;
    out["gd"] = row.gd;
    out["points"] = row.points;
    return out;
}

nlohmann::ordered_json to_json(const std::vector<GroupStanding>& groups)
{
    auto out = nlohmann::ordered_json::array();
    for (const auto& group : groups) {
        auto rows = nlohmann::ordered_json::array();
        for (const auto& row : group.rows)
            rows.push_back(to_json(row));
        nlohmann::ordered_json entry;
        entry["group"] = group.group;
        entry["rows"] = std::move(rows);
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace terrace
