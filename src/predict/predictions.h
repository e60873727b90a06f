#pragma once
// The private prediction game: the user picks the outcome of a match that has not started, may
// change the pick until kickoff, and later sees each pick graded against the final score with a
// hit rate and streaks. Picks live only in the table `predictions` of app.db; grades are never
// stored but recomputed from the current match data on every listing.
//
// The functions that take a Database hold its lock for one statement sequence at a time; they
// run on the main thread inside the synchronous commands.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace terrace {

class Database;
class Statement;
struct Match;

// A user's pick and a match's actual outcome alike.
enum class Pick : std::uint8_t { HomeWin = 0, Draw = 1, AwayWin = 2 };

// Trimmed (Unicode white space), ASCII upper-cased, then one of the three words; none otherwise.
std::optional<Pick> parse_pick(std::string_view text);
// "HOME_WIN", "DRAW" or "AWAY_WIN": the form on the wire and in the table.
const char* pick_word(Pick pick);
nlohmann::ordered_json serialize_pick(Pick pick);

// The outcome of a final score from the home side's view.
Pick outcome_of(std::int64_t home_score, std::int64_t away_score);

// hits × 100 / revealed, truncated; 0 when nothing is revealed.
std::int64_t whole_hit_rate(std::int64_t hits, std::int64_t revealed);

// One row of the table as stored: the pick text is checked only when it is graded.
struct StoredPick {
    std::int64_t match_id = 0;
    std::string pick;
};

struct Prediction {
    std::int64_t match_id = 0;
    Pick pick = Pick::HomeWin;
    bool revealed = false;
    std::optional<Pick> actual;   // present exactly when revealed
    std::optional<bool> correct;  // present exactly when revealed
};

struct PredictionStats {
    std::int64_t revealed = 0;
    std::int64_t hits = 0;
    std::int64_t hit_rate = 0;
    std::int64_t current_streak = 0;
    std::int64_t best_streak = 0;
    std::int64_t pending = 0;
};

// Column 0 as the match id, column 1 as the pick text; any other type is a Database error.
StoredPick read_prediction_row(const Statement& row);

// Grades stored rows against the matches and orders them by kickoff text (stable, so rows keep
// their stored order on equal texts). A row whose pick text is not a word or whose match is not
// among the matches is left out.
std::vector<Prediction> grade_predictions(const std::vector<StoredPick>& rows, const std::vector<Match>& matches);

// Every stored pick graded against the matches as they stand now.
std::vector<Prediction> load_graded_predictions(Database& database);

// Counts, hit rate and streaks over picks in graded order. A pending pick neither breaks nor
// extends a streak.
PredictionStats prediction_stats(const std::vector<Prediction>& predictions);

// Stores (or replaces) the pick for a match that has not started at `now`. Throws
// AppError::invalid_input for a pick that is not a word (before anything is read) and for a
// match that is not scheduled or whose kickoff has been reached, AppError::not_found for an
// unknown id; nothing is written then.
void save_prediction(Database& database, std::int64_t match_id, std::string_view pick,
                     std::chrono::system_clock::time_point now);

nlohmann::ordered_json to_json(const Prediction& prediction);
nlohmann::ordered_json to_json(const std::vector<Prediction>& predictions);
nlohmann::ordered_json to_json(const PredictionStats& stats);

} // namespace terrace
