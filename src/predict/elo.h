#pragma once
// The Elo rating model behind the match analysis, the pick hints and the model's track record.
// Every team starts from its built-in rating; finished matches are replayed in kickoff order with
// an update weighted by the goal difference; two ratings become home-win, draw and away-win
// probabilities and those become three whole percentages adding up to 100.
//
// Everything here is a pure computation over values the caller already holds: no database, no
// state between calls, so any thread may call it. Ratings are rebuilt on every call that needs
// them because the tournament is small (104 matches) and a cache would only go stale.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace terrace {

struct Match;

inline constexpr double ELO_K = 60.0;
inline constexpr double ELO_SCALE = 400.0;
// Rating points added to the home side's difference; the home side gets no advantage.
inline constexpr double HOME_ADVANTAGE = 0.0;
// The share of the closeness of two teams that is taken as the draw probability.
inline constexpr double DRAW_FACTOR = 0.3;

// Team code, trimmed and ASCII upper-cased, to rating. Only lookups are made; nothing
// depends on its iteration order.
using RatingMap = std::unordered_map<std::string, double>;

struct OutcomeProbabilities {
    double home_win = 0.0;
    double draw = 0.0;
    double away_win = 0.0;
};

// Three whole percentages adding up to 100.
struct Percentages {
    std::int64_t home_win = 0;
    std::int64_t draw = 0;
    std::int64_t away_win = 0;

    bool operator==(const Percentages&) const = default;
};

// Whether a match takes part in the replay: finished, with both scores present.
bool next_finished_with_score(const Match& match);

// The matches that take part in the replay, stably sorted by kickoff text (byte order), so that
// matches with equal texts keep their list order.
std::vector<const Match*> finished_in_kickoff_order(const std::vector<Match>& matches);

// Called for each replayed match with both sides' ratings as they stood before it.
using BeforeUpdate = std::function<void(const Match& match, double home_rating, double away_rating)>;

// Replays every finished match with both scores in kickoff order from an empty map, creating a
// missing entry from the built-in rating (the home side's first), and returns the ratings after
// the last one. `before_update`, when given, sees each match before its update is applied.
RatingMap replay_elo_ratings(const std::vector<Match>& matches, const BeforeUpdate& before_update = {});

// The ratings after replaying every finished match with both scores.
RatingMap compute_elo_ratings(const std::vector<Match>& matches);

// The map's value of the normalised code when the map is not empty and holds it, else the
// code's built-in rating.
double team_rating(const RatingMap& ratings, std::string_view code);

// The weight of a goal difference (home minus away): 1.0 for 0 or 1 goal, 1.5 for 2,
// (n + 11) / 8 for n of 3 or more, whatever the sign.
double goal_difference_multiplier(std::int64_t difference);

// Home minus away without overflowing: a stored score can be any 64-bit value, and a difference
// beyond the range saturates instead of being undefined.
std::int64_t goal_difference(std::int64_t home_score, std::int64_t away_score);

// The home side's expected score against the away side.
double elo_expected_score(double home_rating, double away_rating);

// The rating points the home side gains (the away side loses the same) for a result.
double elo_rating_delta(double home_rating, double away_rating, std::int64_t home_score, std::int64_t away_score);

OutcomeProbabilities elo_outcome_probabilities(double home_rating, double away_rating);

// Divides by the total, takes the floors and hands the remaining points, one each, to the
// positions with the largest fractions (ties in the order home, draw, away). A total that is not
// above 0 counts as three equal thirds.
Percentages to_percentages(double home_win, double draw, double away_win);
Percentages to_percentages(const OutcomeProbabilities& probabilities);

// A float to a 64-bit integer the way a saturating cast does it: NaN becomes 0 and values beyond
// the range become its ends, where a plain cast would be undefined behaviour.
std::int64_t saturating_int64(double value);

// The nearest whole number, halves away from zero (1826.5 becomes 1827), as an integer.
std::int64_t round_half_away(double value);

} // namespace terrace
