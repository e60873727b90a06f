/*
 * Computes three views from one match list: the analysis of a single match, a percentage hint per
 * match and the model's hit record, each with a to_json overload. The functions that take a
 * Database only load the list and pass it to a counterpart that works on the vector alone.
 * Analysis and hints rate both sides once the whole list has been replayed, whereas the track
 * record judges inside the replay's callback. Form is counted separately from the raw scores and
 * does not feed the probabilities.
 */
#include "predict/analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/app_error.h"
#include "match/match.h"
#include "predict/predictions.h"
#include "match/teams.h"
#include "match/text_fold.h"

namespace terrace {

namespace {

constexpr const char* kWin = "胜";
constexpr const char* kDraw = "平";
constexpr const char* kLoss = "负";
constexpr std::size_t kFormLength = 5;

std::string analysis_note(const std::string& home_name, const std::string& away_name, std::int64_t home_elo,
                          std::int64_t away_elo)
{
    return home_name + " 与 " + away_name + " 的胜负概率基于 Elo 评分模型（赛前实力评分 " + home_name + " "
           + std::to_string(home_elo) + " \u00B7 " + away_name + " " + std::to_string(away_elo)
           + "，每完赛一场按净胜球更新）的确定性测算，仅供赛事资讯参考，不构成任何投注、竞猜或决策建议。";
}

// team_rating falls back to the built-in rating, so a match whose sides have not played yet still
// gets percentages.
Percentages percentages_for(const RatingMap& ratings, const Match& match)
{
    return to_percentages(
        elo_outcome_probabilities(team_rating(ratings, match.home), team_rating(ratings, match.away)));
}

// The model's pick: the home side when it is at least as likely as either other outcome, else a
// draw when that is at least as likely as an away win.
Pick model_pick(const OutcomeProbabilities& p)
{
    // Two equal ratings give 0.35, 0.3 and 0.35, so the tie between the two sides is settled here
    // in favour of the home side.
    if (p.home_win >= p.draw && p.home_win >= p.away_win)
        return Pick::HomeWin;
    if (p.draw >= p.away_win)
        return Pick::Draw;
    return Pick::AwayWin;
}

// A signed addition overflows only when both operands have the same sign, so the sign of b alone
// tells which end of the range was passed.
std::int64_t saturating_sum(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

} // namespace

// Both scores are tested here so that team_form_summary can dereference them without checking
// again.
bool next_finished_of_team(const Match& match, std::string_view code)
{
    return match.status == MatchStatus::Finished && match.home_score && match.away_score
           && (equals_ascii_ci(match.home, code) || equals_ascii_ci(match.away, code));
}

TeamForm team_form_summary(const std::vector<Match>& matches, std::string_view code)
{
    const std::string key = ascii_upper(code);
    // The pointers refer into the caller's list, so nothing may add to or reorder it while they
    // are in use.
    std::vector<const Match*> taken;
    for (const Match& match : matches) {
        if (next_finished_of_team(match, key))
            taken.push_back(&match);
    }
    // The form string takes the tail of this order, so sorting must come first. Kickoffs are
    // compared as text, which is chronological only while they share one format; equal texts keep
    // their list order.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const Match* a, const Match* b) { return a->utc_kickoff < b->utc_kickoff; });

    TeamForm summary;
    std::vector<const char*> results;
    for (const Match* match : taken) {
        // Own and opposing goals are swapped for an away match. If the code stands on both sides,
        // the match is read from the home side.
        const bool at_home = equals_ascii_ci(match->home, key);
        const std::int64_t own = at_home ? *match->home_score : *match->away_score;
        const std::int64_t other = at_home ? *match->away_score : *match->home_score;
        if (own > other) {
            results.push_back(kWin);
            summary.points += 3;
        } else if (own == other) {
            results.push_back(kDraw);
            summary.points += 1;
        } else {
            results.push_back(kLoss);
        }
        // Stored scores are not range-checked, so the sums saturate instead of overflowing.
        summary.goals_for = saturating_sum(summary.goals_for, own);
        summary.goals_against = saturating_sum(summary.goals_against, other);
    }
    summary.played = static_cast<std::int64_t>(taken.size());
    // Seven results give first = 2, so indexes 2 to 6 are joined; three results give 0. The
    // comparison also keeps the unsigned subtraction from wrapping when there are fewer than five.
    // Played, points and goals still cover every match taken.
    const std::size_t first = results.size() > kFormLength ? results.size() - kFormLength : 0;
    for (std::size_t i = first; i < results.size(); ++i)
        summary.form += results[i];
    return summary;
}

// Scaling by ten before rounding keeps one decimal: 7 goals in 3 matches give 23.33, then 23, then
// 2.3. The zero test avoids dividing 0 by 0, which would yield NaN.
double per_match_average(std::int64_t sum, std::int64_t played)
{
    if (played == 0)
        return 0.0;
    return std::round(static_cast<double>(sum) / static_cast<double>(played) * 10.0) / 10.0;
}

MatchAnalysis analyse_match(const std::vector<Match>& matches, const Match& match)
{
    const TeamForm home_form = team_form_summary(matches, match.home);
    const TeamForm away_form = team_form_summary(matches, match.away);
    const RatingMap ratings = compute_elo_ratings(matches);
    const double home_rating = team_rating(ratings, match.home);
    const double away_rating = team_rating(ratings, match.away);

    MatchAnalysis analysis;
    analysis.match_id = match.id;
    analysis.home = match.home;
    analysis.away = match.away;
    analysis.home_elo = round_half_away(home_rating);
    analysis.away_elo = round_half_away(away_rating);
    // The percentages come from the unrounded ratings; the whole numbers stored above are for
    // display, so recomputing from them can give a slightly different split.
    analysis.probabilities = to_percentages(elo_outcome_probabilities(home_rating, away_rating));
    analysis.home_form = home_form.form;
    analysis.away_form = away_form.form;
    // The rows keep this order through to the JSON array. Goals are averaged so that sides with
    // different numbers of matches can be compared, while points stay a total.
    analysis.comparisons = {
        {"已赛场次", static_cast<double>(home_form.played), static_cast<double>(away_form.played)},
        {"积分", static_cast<double>(home_form.points), static_cast<double>(away_form.points)},
        {"场均进球", per_match_average(home_form.goals_for, home_form.played),
         per_match_average(away_form.goals_for, away_form.played)},
        {"场均失球", per_match_average(home_form.goals_against, home_form.played),
         per_match_average(away_form.goals_against, away_form.played)},
    };
    // The note receives the rounded ratings, so its figures agree with home_elo and away_elo.
    analysis.note = analysis_note(team_display_name(match.home), team_display_name(match.away), analysis.home_elo,
                                  analysis.away_elo);
    return analysis;
}

MatchAnalysis build_match_analysis(Database& database, std::int64_t match_id)
{
    const auto matches = load_matches(database);
    const auto found =
        std::find_if(matches.begin(), matches.end(), [match_id](const Match& match) { return match.id == match_id; });
    if (found == matches.end())
        throw AppError::not_found("比赛 " + std::to_string(match_id) + " 不存在");
    // The iterator points into the local list, which stays alive until the analysis, holding its
    // own strings, has been built.
    return analyse_match(matches, *found);
}

// The replay runs once and its map serves the whole list. A finished match is therefore rated with
// its own result already included, unlike in ai_track_record.
std::vector<MatchPickHint> pick_hints(const std::vector<Match>& matches)
{
    const RatingMap ratings = compute_elo_ratings(matches);
    std::vector<MatchPickHint> hints;
    hints.reserve(matches.size());
    for (const Match& match : matches)
        hints.push_back({match.id, percentages_for(ratings, match)});
    return hints;
}

std::vector<MatchPickHint> get_pick_hints(Database& database) { return pick_hints(load_matches(database)); }

AiTrackRecord ai_track_record(const std::vector<Match>& matches)
{
    AiTrackRecord record;
    // The callback runs before the match changes the ratings, so a result cannot influence its own
    // prediction. The replay passes only finished matches with both scores, which is why they can
    // be dereferenced here.
    replay_elo_ratings(matches, [&record](const Match& match, double home_rating, double away_rating) {
        ++record.revealed;
        const Pick pick = model_pick(elo_outcome_probabilities(home_rating, away_rating));
        if (pick == outcome_of(*match.home_score, *match.away_score))
            ++record.hits;
    });
    record.hit_rate = whole_hit_rate(record.hits, record.revealed);
    return record;
}

AiTrackRecord get_ai_track_record(Database& database) { return ai_track_record(load_matches(database)); }

nlohmann::ordered_json to_json(const MatchAnalysis& analysis)
{
    auto comparisons = nlohmann::ordered_json::array();
    // A braced list whose items are all pairs starting with a string becomes one JSON object, so
    // each row is appended as an object.
    for (const AnalysisCompare& row : analysis.comparisons)
        comparisons.push_back({{"label", row.label}, {"home", row.home}, {"away", row.away}});
    return {
        {"matchId", analysis.match_id},
        {"home", analysis.home},
        {"away", analysis.away},
        {"homeElo", analysis.home_elo},
        {"awayElo", analysis.away_elo},
        {"homeWinProb", analysis.probabilities.home_win},
        {"drawProb", analysis.probabilities.draw},
        {"awayWinProb", analysis.probabilities.away_win},
        {"homeForm", analysis.home_form},
        {"awayForm", analysis.away_form},
        {"comparisons", comparisons},
        {"note", analysis.note},
    };
}

nlohmann::ordered_json to_json(const std::vector<MatchPickHint>& hints)
{
    // Starting from an explicit array makes an empty hint list serialise as [] rather than null.
    auto list = nlohmann::ordered_json::array();
    for (const MatchPickHint& hint : hints) {
        list.push_back({
            {"matchId", hint.match_id},
            {"homeWinProb", hint.probabilities.home_win},
            {"drawProb", hint.probabilities.draw},
            {"awayWinProb", hint.probabilities.away_win},
        });
    }
    return list;
}

nlohmann::ordered_json to_json(const AiTrackRecord& record)
{
    return {{"revealed", record.revealed}, {"hits", record.hits}, {"hitRate", record.hit_rate}};
}

} // namespace terrace
