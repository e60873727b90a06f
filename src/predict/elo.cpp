/*
 * Turns past results into team ratings, and pairs of ratings into percentages. The replay filters
 * and sorts the matches, then moves points from one side to the other after each; since every
 * delta depends on the ratings left by earlier matches, the order affects the outcome. Both the
 * replay and the probability split rest on elo_expected_score. Integer steps that extreme scores
 * or odd floating-point values could push out of range saturate.
 */
#include "predict/elo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "match/match.h"
#include "match/teams.h"
#include "match/text_fold.h"

namespace terrace {

namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// The float just below 100 / 3: what each position gets when the values carry no weight at all.
constexpr double kEqualThird = 33.33333333333333;

double actual_home_score(std::int64_t home_score, std::int64_t away_score)
{
    if (home_score > away_score)
        return 1.0;
    if (home_score == away_score)
        return 0.5;
    return 0.0;
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kInt64Max : kInt64Min;
    return sum;
}

// The key of a team in a RatingMap: Unicode white space trimmed, ASCII letters upper-cased.
std::string rating_key(std::string_view code) { return ascii_upper(trim_white_space(code)); }

} // namespace

std::int64_t saturating_int64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; every double at or above it is out of range.
    if (value >= 9223372036854775808.0)
        return kInt64Max;
    // The lower bound is tested with a strict comparison because -2^63 itself fits and can go
    // through the cast.
    if (value < -9223372036854775808.0)
        return kInt64Min;
    return static_cast<std::int64_t>(value);
}

std::int64_t round_half_away(double value) { return saturating_int64(std::round(value)); }

double team_rating(const RatingMap& ratings, std::string_view code)
{
    if (!ratings.empty()) {
        const auto found = ratings.find(rating_key(code));
        if (found != ratings.end())
            return found->second;
    }
    return base_elo(code);
}

// This filter is what lets the replay and its callback dereference both scores unchecked.
bool next_finished_with_score(const Match& match)
{
    return match.status == MatchStatus::Finished && match.home_score.has_value() && match.away_score.has_value();
}

std::vector<const Match*> finished_in_kickoff_order(const std::vector<Match>& matches)
{
    // Only pointers are collected, so the result is valid only as long as the caller's list lives
    // and is not resized.
    std::vector<const Match*> replayed;
    for (const Match& match : matches) {
        if (next_finished_with_score(match))
            replayed.push_back(&match);
    }
    // std::string compares as unsigned bytes, and a prefix sorts first.
    std::stable_sort(replayed.begin(), replayed.end(),
                     [](const Match* a, const Match* b) { return a->utc_kickoff < b->utc_kickoff; });
    return replayed;
}

RatingMap replay_elo_ratings(const std::vector<Match>& matches, const BeforeUpdate& before_update)
{
    RatingMap ratings;
    // A side seen for the first time enters with its built-in rating.
    const auto current = [&ratings](const std::string& code) {
        // The 0.0 is a placeholder, overwritten at once for a new key; base_elo is not called for
        // a team already in the map. The rating is returned as a copy, so later writes do not
        // alter it.
        auto [entry, inserted] = ratings.try_emplace(code, 0.0);
        if (inserted)
            entry->second = base_elo(code);
        return entry->second;
    };
    for (const Match* match : finished_in_kickoff_order(matches)) {
        const std::string home = rating_key(match->home);
        const std::string away = rating_key(match->away);
        const double home_rating = current(home);
        const double away_rating = current(away);
        // Calling an empty std::function throws, so a replay without an observer has to skip the
        // call.
        if (before_update)
            before_update(*match, home_rating, away_rating);
        // Both ratings are read before either is written, and one delta is added and subtracted,
        // so the exchange between two teams leaves their combined rating unchanged apart from
        // rounding.
        const double delta = elo_rating_delta(home_rating, away_rating, *match->home_score, *match->away_score);
        ratings[home] = home_rating + delta;
        ratings[away] = away_rating - delta;
    }
    return ratings;
}

RatingMap compute_elo_ratings(const std::vector<Match>& matches) { return replay_elo_ratings(matches); }

std::int64_t goal_difference(std::int64_t home_score, std::int64_t away_score)
{
    std::int64_t difference = 0;
    // Subtraction overflows only when the operands have opposite signs, so comparing them gives
    // the direction to saturate in.
    if (__builtin_sub_overflow(home_score, away_score, &difference))
        return home_score > away_score ? kInt64Max : kInt64Min;
    return difference;
}

double goal_difference_multiplier(std::int64_t difference)
{
    // The magnitude in unsigned arithmetic, so that the most negative difference has one too.
    const std::uint64_t n = difference < 0 ? 0 - static_cast<std::uint64_t>(difference)
                                           : static_cast<std::uint64_t>(difference);
    if (n <= 1)
        return 1.0;
    if (n == 2)
        return 1.5;
    // Three goals give 14 * 0.125 = 1.75 and four give 1.875, continuing upward from the 1.5 for
    // two.
    return (static_cast<double>(n) + 11.0) * 0.125;
}

// Equal ratings make the power 1 and the result 0.5. A home side 400 points ahead gets 1 / (0.1 +
// 1), about 0.909.
double elo_expected_score(double home_rating, double away_rating)
{
    return 1.0 / (std::pow(10.0, (home_rating - away_rating + HOME_ADVANTAGE) / -ELO_SCALE) + 1.0);
}

// With equal ratings a 2-0 home win gives 1.5 * 60 * (1 - 0.5) = 45 points, while a draw gives 0.
// A draw against a weaker side costs the favourite points, because its expected score is above
// 0.5.
double elo_rating_delta(double home_rating, double away_rating, std::int64_t home_score, std::int64_t away_score)
{
    const double expected = elo_expected_score(home_rating, away_rating);
    const double weight = goal_difference_multiplier(goal_difference(home_score, away_score));
    return weight * ELO_K * (actual_home_score(home_score, away_score) - expected);
}

OutcomeProbabilities elo_outcome_probabilities(double home_rating, double away_rating)
{
    const double expected = elo_expected_score(home_rating, away_rating);
    const double expected_away = 1.0 - expected;
    // The draw is taken half from each side, so twice the smaller expectation is the most it can
    // be without making a win negative. For an expected score of 0.75, raw is 0.15 and the cap
    // 0.5, leaving 0.675, 0.15 and 0.175.
    const double cap = 2.0 * std::min(expected, expected_away);
    const double raw = DRAW_FACTOR * (1.0 - std::abs(2.0 * expected - 1.0));
    const double draw = std::min(std::max(raw, 0.0), cap);
    const double home_win = expected - 0.5 * draw;
    const double away_win = expected_away - 0.5 * draw;
    // A small negative left by rounding, or NaN, fails the comparison and becomes 0.
    return {home_win > 0.0 ? home_win : 0.0, draw, away_win > 0.0 ? away_win : 0.0};
}

Percentages to_percentages(double home_win, double draw, double away_win)
{
    const double total = home_win + draw + away_win;
    std::array<double, 3> values{kEqualThird, kEqualThird, kEqualThird};
    // A NaN total also fails this test and keeps the equal thirds.
    if (total > 0.0)
        values = {home_win / total * 100.0, draw / total * 100.0, away_win / total * 100.0};

    std::array<std::int64_t, 3> whole{};
    std::array<double, 3> fraction{};
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const double floor = std::floor(values[i]);
        whole[i] = saturating_int64(floor);
        // A value that is not a number has no fraction worth a point; it goes last.
        const double rest = values[i] - floor;
        fraction[i] = std::isnan(rest) ? -1.0 : rest;
        sum = saturating_add(sum, whole[i]);
    }

    // Sorting positions instead of values keeps track of who gets the extra point. Equal thirds
    // floor to 33 each, sum to 99 and leave one point; the stable sort gives it to home, hence 34,
    // 33, 33.
    std::array<std::size_t, 3> order{0, 1, 2};
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return fraction[a] > fraction[b]; });
    // For a negative sum, 100 - sum could overflow, so the maximum stands in; the loop still adds
    // at most one point per position.
    std::int64_t remainder = sum < 0 ? kInt64Max : 100 - sum;
    for (std::size_t position : order) {
        if (remainder <= 0)
            break;
        whole[position] = saturating_add(whole[position], 1);
        --remainder;
    }
    return {whole[0], whole[1], whole[2]};
}

Percentages to_percentages(const OutcomeProbabilities& probabilities)
{
    return to_percentages(probabilities.home_win, probabilities.draw, probabilities.away_win);
}

} // namespace terrace
