#pragma once
// The read side of the rating model: the analysis of one match (ratings, percentages, recent
// form, four comparison rows and a note on the method), the model's percentages for every match
// beside the user's picks, and the model's track record replayed with the ratings each match had
// before it was played. Everything is computed on demand from a freshly loaded match list.
//
// build_match_analysis also supplies the AI assistant's match context, so it runs on the main
// thread (synchronous commands) and on workers; the lock is held only while the matches load.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "predict/elo.h"

namespace terrace {

class Database;
struct Match;

// A team's record over its finished matches with both scores.
struct TeamForm {
    std::string form;  // up to five of "胜", "平", "负": the latest matches, oldest first
    std::int64_t played = 0;
    std::int64_t points = 0;
    std::int64_t goals_for = 0;
    std::int64_t goals_against = 0;
};

struct AnalysisCompare {
    std::string label;
    double home = 0.0;
    double away = 0.0;
};

struct MatchAnalysis {
    std::int64_t match_id = 0;
    std::string home;  // the codes as stored
    std::string away;
    std::int64_t home_elo = 0;
    std::int64_t away_elo = 0;
    Percentages probabilities;
    std::string home_form;
    std::string away_form;
    std::vector<AnalysisCompare> comparisons;
    std::string note;
};

struct MatchPickHint {
    std::int64_t match_id = 0;
    Percentages probabilities;
};

struct AiTrackRecord {
    std::int64_t revealed = 0;
    std::int64_t hits = 0;
    std::int64_t hit_rate = 0;
};

// Whether a match is finished with both scores and `code` is one of its sides (ASCII case
// ignored, nothing trimmed).
bool next_finished_of_team(const Match& match, std::string_view code);

TeamForm team_form_summary(const std::vector<Match>& matches, std::string_view code);

// sum / played to one decimal place, halves away from zero; 0.0 when nothing was played.
double per_match_average(std::int64_t sum, std::int64_t played);

// The analysis of `match`, rated over the whole list (its own result included when finished).
MatchAnalysis analyse_match(const std::vector<Match>& matches, const Match& match);

// Loads the matches and analyses the one with `match_id`. Throws AppError::not_found with
// "比赛 {id} 不存在" for an unknown id; a failing load propagates unchanged.
MatchAnalysis build_match_analysis(Database& database, std::int64_t match_id);

// One hint per match, in list order, whatever its status.
std::vector<MatchPickHint> pick_hints(const std::vector<Match>& matches);
std::vector<MatchPickHint> get_pick_hints(Database& database);

// How often the model's favourite won, judged with the ratings before each match.
AiTrackRecord ai_track_record(const std::vector<Match>& matches);
AiTrackRecord get_ai_track_record(Database& database);

nlohmann::ordered_json to_json(const MatchAnalysis& analysis);
nlohmann::ordered_json to_json(const std::vector<MatchPickHint>& hints);
nlohmann::ordered_json to_json(const AiTrackRecord& record);

} // namespace terrace
