// The rating model: weights, updates, probabilities, the percentage split and the replay order.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "match_values.h"
#include "predict/elo.h"
#include "match/teams.h"

namespace terrace {
namespace {

using testing::finished;
using testing::match_value;

// Checks the two stages behind a percentage split: ratings become three fractional probabilities,
// which to_percentages then turns into whole numbers adding up to 100.
TEST(EloModel, OutcomePercentagesOfWorkedRatingPairs)
{
    // The last four rows are the pairs where rounding each value, or giving the remainder to the
    // largest value instead of the largest fraction, gives a different (wrong) split.
    struct Case {
        double home;
        double away;
        Percentages expected;
    };
    // The pair 1835 and 1750 gives shares of about 50.59, 22.80 and 26.60. Their floors add up to
    // 98, and the two spare points go to the largest fractions, .80 and .60, hence 50, 23, 27.
    // Rounding each share on its own would give 51, 23, 27, which is 101.
    const Case cases[] = {
        {1500, 1500, {35, 30, 35}},
        {1835, 1750, {50, 23, 27}},
        {2105, 1505, {96, 2, 2}},
        {1600, 1800, {17, 14, 69}},
        {1530, 1470, {46, 25, 29}},
        {1827.8035184573287, 1757.1964815426713, {48, 24, 28}},
        {1545, 1500, {43, 26, 31}},
        {1575, 1500, {49, 24, 27}},
        {1505, 1500, {36, 30, 34}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.home) + " vs " + std::to_string(c.away));
        const auto probabilities = elo_outcome_probabilities(c.home, c.away);
        // The sum is compared with a tolerance because the three doubles may miss 1.0 by rounding
        // error.
        EXPECT_NEAR(probabilities.home_win + probabilities.draw + probabilities.away_win, 1.0, 1e-12);
        EXPECT_EQ(to_percentages(probabilities), c.expected);
    }
}

TEST(EloModel, ProbabilitiesOfEqualAndKnownRatings)
{
    const auto equal = elo_outcome_probabilities(1500, 1500);
    EXPECT_DOUBLE_EQ(equal.home_win, 0.35);
    EXPECT_DOUBLE_EQ(equal.draw, 0.3);
    EXPECT_DOUBLE_EQ(equal.away_win, 0.35);

    // The home win plus half the draw equals the expected score: 0.5059 + 0.2280 / 2 = 0.6199, the
    // value elo_expected_score must return for the same ratings in a later test. A change to the
    // draw share therefore has to move both win shares with it.
    const auto usa_can = elo_outcome_probabilities(base_elo("USA"), base_elo("CAN"));
    EXPECT_DOUBLE_EQ(usa_can.home_win, 0.5059237667578803);
    EXPECT_DOUBLE_EQ(usa_can.draw, 0.228035184573286);
    EXPECT_DOUBLE_EQ(usa_can.away_win, 0.2660410486688337);
}

// Uses the overload that takes three plain numbers, since the rating model would not produce such
// totals. Inputs are scaled by their sum, so 0, 0, 2 becomes 0, 0, 100; a total that is zero,
// negative or not a number is split as equal thirds.
TEST(EloModel, PercentagesOfDegenerateTotals)
{
    struct Case {
        const char* name;
        double home, draw, away;
        Percentages expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // All three fractions are equal, so the single spare point goes to the home position.
        {"zero total", 0, 0, 0, {34, 33, 33}},
        {"negative total", -1, 0, 0, {34, 33, 33}},
        {"not a number", nan, 0.3, 0.35, {34, 33, 33}},
        {"equal thirds", 1, 1, 1, {34, 33, 33}},
        {"one certain outcome", 0, 0, 2, {0, 0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_percentages(c.home, c.draw, c.away), c.expected);
    }
}

TEST(EloModel, PercentagesAlwaysAddUpToHundredAndRiseAtMostOneOverTheFloor)
{
    // The step 0.75 is exact in binary, so the sum gathers no error and the loop does reach 900.
    for (double gap = -900.0; gap <= 900.0; gap += 0.75) {
        const auto p = elo_outcome_probabilities(1500.0 + gap, 1500.0);
        const auto split = to_percentages(p);
        SCOPED_TRACE(gap);
        ASSERT_EQ(split.home_win + split.draw + split.away_win, 100);
        const double total = p.home_win + p.draw + p.away_win;
        const double shares[] = {p.home_win / total * 100, p.draw / total * 100, p.away_win / total * 100};
        const std::int64_t given[] = {split.home_win, split.draw, split.away_win};
        for (int i = 0; i < 3; ++i) {
            // Three fractions, each below 1, add up to a whole number below 3, so at most two
            // points are left over after flooring and no outcome needs more than one of them.
            const auto floor = static_cast<std::int64_t>(std::floor(shares[i]));
            ASSERT_TRUE(given[i] == floor || given[i] == floor + 1);
        }
    }
}

TEST(EloModel, GoalDifferenceWeights)
{
    struct Case {
        std::int64_t difference;
        double weight;
    };
    // Differences of 0 and 1 weigh 1 and a difference of 2 weighs 1.5; the rows from 3 upwards fit
    // (11 + difference) / 8, for example 18 / 8 = 2.25 for 7. The sign is ignored. These weights
    // are exact in binary, so they can be compared with EXPECT_EQ.
    const Case cases[] = {{0, 1.0}, {1, 1.0},   {-1, 1.0}, {2, 1.5},  {-2, 1.5},
                          {3, 1.75}, {4, 1.875}, {5, 2.0},  {-5, 2.0}, {7, 2.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difference);
        EXPECT_EQ(goal_difference_multiplier(c.difference), c.weight);
    }
    // The most negative difference has no positive counterpart in 64 bits; it must still weigh.
    EXPECT_GT(goal_difference_multiplier(std::numeric_limits<std::int64_t>::min()), 1e17);
    // The true difference is one more than 64 bits can hold, so the result must stop at the
    // maximum instead of overflowing.
    EXPECT_EQ(goal_difference(std::numeric_limits<std::int64_t>::max(), -1), std::numeric_limits<std::int64_t>::max());
}

TEST(EloModel, ReplayedUpdatesOfWorkedMatches)
{
    struct Case {
        const char* name;
        Match match;
        double home_after;
        double away_after;
    };
    // Equal sides have an expected score of 0.5, so a one-goal win moves 60 * 0.5 = 30 points.
    // Three goals weigh 1.75 and move 52.5; five weigh 2 and move 60. The loser gives up exactly
    // what the winner gains.
    const Case cases[] = {
        {"equal sides, 1-0", finished(1, "2026-06-11T19:00:00Z", "XAA", "XBB", 1, 0), 1530, 1470},
        {"equal sides, 3-0", finished(1, "2026-06-11T19:00:00Z", "XAA", "XBB", 3, 0), 1552.5, 1447.5},
        {"USA-CAN 0-0", finished(1, "2026-06-11T19:00:00Z", "USA", "CAN", 0, 0), 1827.8035184573287,
         1757.1964815426713},
        {"equal sides, 0-5", finished(1, "2026-06-11T19:00:00Z", "XAA", "XBB", 0, 5), 1440, 1560},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ratings = compute_elo_ratings({c.match});
        ASSERT_EQ(ratings.size(), 2u);
        EXPECT_DOUBLE_EQ(ratings.at(c.match.home), c.home_after);
        EXPECT_DOUBLE_EQ(ratings.at(c.match.away), c.away_after);
    }
    EXPECT_DOUBLE_EQ(elo_expected_score(1835, 1750), 0.6199413590445233);
    // The delta is seen from the home side: 60 * (0.5 - 0.6199) is about -7.2, because a draw is
    // less than the favourite was expected to get.
    EXPECT_DOUBLE_EQ(elo_rating_delta(1835, 1750, 0, 0), -7.196481542671398);
}

TEST(EloModel, WithoutFinishedMatchesRatingsAreTheBuiltInOnes)
{
    const auto ratings = compute_elo_ratings({match_value(1, "2026-06-11T19:00:00Z", "USA", "CAN")});
    // Only teams with a counted match get an entry, so team_rating must fall back to the built-in
    // rating, or to 1500 for an unknown code.
    EXPECT_TRUE(ratings.empty());
    EXPECT_EQ(team_rating(ratings, "USA"), 1835.0);
    EXPECT_EQ(team_rating(ratings, "XYZ"), 1500.0);
    EXPECT_EQ(team_rating(ratings, " arg "), 2105.0);
    // The prefix is the UTF-8 form of the ideographic space U+3000, which must be trimmed like an
    // ASCII space. The literal is split because the b of "bhr" is a hex digit and would otherwise
    // be read as part of the \x80 escape.
    EXPECT_EQ(team_rating(ratings, "\xE3\x80\x80" "bhr"), 1505.0);
}

TEST(EloModel, ReplaySkipsUnfinishedAndScorelessMatchesAndFoldsCodes)
{
    const std::vector<Match> matches = {
        finished(1, "2026-06-11T19:00:00Z", " arg ", "XAA", 1, 0),
        match_value(2, "2026-06-12T19:00:00Z", "XBB", "XCC", 1, 0, MatchStatus::Live),
        match_value(3, "2026-06-13T19:00:00Z", "XBB", "XCC", 1, std::nullopt, MatchStatus::Finished),
        finished(4, "2026-06-14T19:00:00Z", "ARG", "xaa", 0, 0),
    };
    const auto ratings = compute_elo_ratings(matches);
    ASSERT_EQ(ratings.size(), 2u);  // only ARG and XAA took part
    const double after_first = 2105 + elo_rating_delta(2105, 1500, 1, 0);
    // XAA enters the second match having lost exactly what ARG gained in the first. This holds
    // only if " arg " and "ARG", and "XAA" and "xaa", share one entry each.
    const double arg_delta = elo_rating_delta(after_first, 1500 - (after_first - 2105), 0, 0);
    EXPECT_DOUBLE_EQ(ratings.at("ARG"), after_first + arg_delta);
    EXPECT_DOUBLE_EQ(team_rating(ratings, "arg"), after_first + arg_delta);
    EXPECT_DOUBLE_EQ(ratings.at("XAA"), 1500 - (after_first - 2105) - arg_delta);
    EXPECT_EQ(team_rating(ratings, "XBB"), 1500.0);
}

TEST(EloModel, ReplayIsInKickoffOrderAndKeepsListOrderOnEqualKickoffs)
{
    // Played in list order, XAA's draw with XCC comes after its win and costs it points; played
    // the other way round, the draw between equals moves nothing and XAA ends at exactly 1530.
    const std::vector<Match> matches = {
        finished(5, "2026-06-20T19:00:00Z", "XDD", "XAA", 0, 0),
        finished(1, "2026-06-11T19:00:00Z", "XAA", "XBB", 1, 0),
        finished(2, "2026-06-11T19:00:00Z", "XAA", "XCC", 0, 0),
    };
    const auto ratings = compute_elo_ratings(matches);
    const double after_draw = 1530 + elo_rating_delta(1530, 1500, 0, 0);
    EXPECT_LT(after_draw, 1530.0);
    // XDD is the home side here, so this is its gain, and XAA's rating falls by the same amount.
    // The match is listed first but has the latest kickoff, so XAA must enter it with the rating
    // left by the other two.
    const double last = elo_rating_delta(1500, after_draw, 0, 0);
    EXPECT_DOUBLE_EQ(ratings.at("XAA"), after_draw - last);
    EXPECT_DOUBLE_EQ(ratings.at("XDD"), 1500 + last);
}

TEST(EloModel, ADrawBetweenUnequalTeamsMovesBothByTheSameAmount)
{
    const auto ratings = compute_elo_ratings({finished(1, "2026-06-11T19:00:00Z", "FRA", "NZL", 1, 1)});
    // The fall is taken from the higher-rated side, so it is positive; the other side's rise must
    // match it, as an update only moves points between the two teams.
    const double fall = base_elo("FRA") - ratings.at("FRA");
    EXPECT_GT(fall, 0.0);
    EXPECT_DOUBLE_EQ(ratings.at("NZL") - base_elo("NZL"), fall);
}

TEST(EloModel, RatingsRoundHalvesAwayFromZero)
{
    struct Case {
        double value;
        std::int64_t shown;
    };
    // Halves move away from zero on both sides, so -2.5 becomes -3. NaN gives 0 and 1e300 stops at
    // the 64-bit maximum, since converting either directly to an integer is undefined in C++.
    const Case cases[] = {{1827.5, 1828},  {1826.5, 1827}, {1827.4999, 1827}, {1827.8035184573287, 1828},
                          {-2.5, -3},      {2.5, 3},       {std::nan(""), 0},  {1e300, std::numeric_limits<std::int64_t>::max()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(round_half_away(c.value), c.shown);
    }
}

} // namespace
} // namespace terrace
