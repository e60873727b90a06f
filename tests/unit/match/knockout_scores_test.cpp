// Knockout results decided after 90 minutes: extra time and penalty shoot-outs, read from the
// openfootball document and from football-data, stored in a real app.db through the real import
// and refresh paths (loopback stand-in), then graded and laid out in the bracket.

#include <algorithm>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "fixture_file.h"
#include "match/bracket.h"
#include "match/schedule_document.h"
#include "match/schedule_import.h"
#include "match/score.h"
#include "match/score_document.h"
#include "match_data_env.h"
#include "predict/predictions.h"

namespace terrace {
namespace {

using namespace std::chrono_literals;
using testing::kFootballDataPath;
using testing::kSource1Path;
using testing::read_fixture;
using testing::reply;

// Rows are compared as whole lists, so equality is defaulted member by member. An unset goal
// equals only another unset goal, never 0, which keeps "no score" apart from 0-0.
struct Result {
    std::int64_t id;
    MatchStatus status;
    std::optional<std::int64_t> home;
    std::optional<std::int64_t> away;
    bool operator==(const Result&) const = default;
};

// GoogleTest finds this through the namespace of Result and uses it in failure messages. An unset
// goal prints as "-", so a row with neither goal ends in "---", while 2 and 1 print as "2-1".
void PrintTo(const Result& r, std::ostream* out)
{
    const auto goals = [](const std::optional<std::int64_t>& g) { return g ? std::to_string(*g) : "-"; };
    *out << r.id << ":" << status_word(r.status) << " " << goals(r.home) << "-" << goals(r.away);
}

// The fixtures' five matches as they must be stored: the goals of the match itself, never the
// shoot-out's. 98 and 102 were level after extra time and went to penalties; the final was 0-0
// after 90 minutes and won in extra time.
const std::vector<Result> kExpected = {
    {98, MatchStatus::Finished, 2, 2},  {101, MatchStatus::Finished, 2, 0}, {102, MatchStatus::Finished, 1, 1},
    {103, MatchStatus::Finished, 2, 1}, {104, MatchStatus::Finished, 1, 0},
};

// Both tests that write to the database share this fixture: one method feeds a document in through
// the real import, the other reads the rows back in a form that compares directly with kExpected.
class KnockoutScoresTest : public testing::MatchDataTest {
protected:
    // The rows keep the order in which load_matches returns them, and vector equality depends on
    // order, so kExpected must list the matches in that same order.
    std::vector<Result> stored()
    {
        std::vector<Result> results;
        for (const Match& match : load_matches(db.db()))
            results.push_back({match.id, match.status, match.home_score, match.away_score});
        return results;
    }

    // The reply has to be scripted before the load, because load_schedule sends its request and
    // stores the result within this one call. Calling it again imports the same document over the
    // rows already there.
    void import_openfootball()
    {
        stand_in.script(kSource1Path, reply(200, read_fixture("knockout-openfootball.json")));
        load_schedule(db.app(), 5s);
    }
};

TEST_F(KnockoutScoresTest, BothSourcesStoreTheSameScoreAfterExtraTimeAndPenalties)
{
    import_openfootball();
    // This has to be an ASSERT: the steps below reset these five rows and fill them again, which
    // would prove nothing if the first import had not stored them.
    ASSERT_EQ(stored(), kExpected) << log_text();

    // The same matches before their results were known, then filled in by football-data alone.
    db.exec("UPDATE matches SET home_score = NULL, away_score = NULL, status = 'LIVE'");
    stand_in.script(kFootballDataPath, reply(200, read_fixture("knockout-football-data.json")));
    // The update above emptied all five rows, so five is the expected return value. A smaller one
    // would mean that a football-data match found no row or brought no change.
    EXPECT_EQ(refresh_from_football_data(db.app().state(), std::string("fd-token"), 5s), kExpected.size());
    EXPECT_EQ(stored(), kExpected);

    // With both sources in agreement, a full reload with a token changes nothing on either step.
    ::setenv("FOOTBALL_DATA_TOKEN", "fd-token", 1);
    // With the token now in the environment, load_schedule goes on to football-data after the
    // openfootball step. The reply scripted earlier for that path serves this second request too.
    import_openfootball();
    EXPECT_EQ(stored(), kExpected);
    // A football-data failure is only logged and leaves the openfootball scores in place, so the
    // row comparison alone would still pass. The empty warning list proves that the second step
    // really succeeded.
    EXPECT_TRUE(log_lines_with("[WARN]").empty()) << log_text();
    std::size_t ready = 0;
    // The comparison adds 1 for a match and 0 otherwise. The direct refresh above changed five
    // rows yet adds nothing to the count, since the event comes from load_schedule and not from
    // the refresh function.
    for (const auto& [name, payload] : db.app().events())
        ready += name == "schedule-ready";
    EXPECT_EQ(ready, 2u) << "one per import; the football-data step found nothing to change";
}

TEST_F(KnockoutScoresTest, PicksAndTheBracketFollowTheResultAfterExtraTime)
{
    import_openfootball();
    // The picks are inserted in a different order from the table below. Each is looked up by its
    // match id, so the test does not depend on the order of the graded list.
    db.exec("INSERT INTO predictions (match_id, pick) VALUES (104, 'DRAW'), (102, 'DRAW'), (101, 'HOME_WIN')");

    // `actual` is the outcome that follows from the stored goals, and `correct` tells whether the
    // inserted pick equals it. For match 104 the pick is a draw and the stored score 1-0, giving a
    // home win and a wrong pick; grading on the 0-0 after 90 minutes would give the opposite.
    struct Case {
        std::int64_t match_id;
        Pick actual;
        bool correct;
    };
    const Case cases[] = {
        {101, Pick::HomeWin, true},
        {102, Pick::Draw, true},      // level after extra time: the shoot-out does not decide a pick
        {104, Pick::HomeWin, false},  // 0-0 after 90 minutes, won 1-0 in extra time
    };
    const auto graded = load_graded_predictions(db.db());
    // The loop below only looks for the three listed matches and would not notice a surplus
    // prediction, so the size is checked on its own.
    ASSERT_EQ(graded.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.match_id);
        const auto found = std::find_if(graded.begin(), graded.end(),
                                        [&](const Prediction& p) { return p.match_id == c.match_id; });
        // The iterator is dereferenced on the next lines, so a prediction that was not found must
        // end the test here.
        ASSERT_NE(found, graded.end());
        EXPECT_TRUE(found->revealed);
        EXPECT_EQ(found->actual, c.actual);
        EXPECT_EQ(found->correct, c.correct);
    }

    const auto rounds = build_bracket(db.db());
    // Calling back() on an empty vector is undefined, hence the ASSERT. The final is expected as
    // the last round because the bracket runs from the earliest stage to the latest.
    ASSERT_FALSE(rounds.empty());
    const BracketRound& final_round = rounds.back();
    EXPECT_EQ(final_round.stage, kStageFinal);
    ASSERT_EQ(final_round.matches.size(), 1u);
    const Match& final_match = final_round.matches[0];
    // Both sides are compared in one step, which fixes which team the goals below belong to: 1 is
    // Spain's as the home side and 0 is Argentina's.
    EXPECT_EQ(std::tie(final_match.home, final_match.away), std::make_tuple(std::string("ESP"), std::string("ARG")));
    // The page marks the side with more goals; a level score would mark nobody.
    EXPECT_EQ(final_match.home_score, 1);
    EXPECT_EQ(final_match.away_score, 0);
}

// Each case goes through parse_openfootball and build_match_records without a database. A complete
// `et` pair replaces `ft`, an incomplete one leaves `ft` in force, and `p` has no influence on the
// stored goals.
TEST(KnockoutScoreReading, OpenfootballTakesTheScoreAfterExtraTime)
{
    struct Case {
        const char* name;
        const char* score;  // the JSON of one entry's "score"
        std::optional<std::int64_t> home;
        std::optional<std::int64_t> away;
    };
    // A pair is taken whole or not at all: `ft` [1,1] with `et` [2] gives 1-1, not a mix such as
    // 2-1. In the array form the place decides the meaning, so [[0,0],[1,0]] reads as `ft` 0-0 and
    // `et` 1-0 and gives 1-0.
    const Case cases[] = {
        {"90 minutes", R"({"ft":[2,1]})", 2, 1},
        {"won in extra time", R"({"ft":[0,0],"et":[1,0]})", 1, 0},
        {"penalties never count", R"({"ft":[1,1],"et":[1,1],"p":[4,3]})", 1, 1},
        {"extra time without the 90 minutes", R"({"et":[2,1]})", 2, 1},
        {"extra time with one number", R"({"ft":[1,1],"et":[2]})", 1, 1},
        {"extra time null", R"({"ft":[1,1],"et":null})", 1, 1},
        {"extra time empty", R"({"ft":[3,3],"et":[]})", 3, 3},
        {"positional [ft, et]", R"([[0,0],[1,0]])", 1, 0},
        {"positional [ft] of old documents", R"([[2,2]])", 2, 2},
        {"neither", R"({"p":[5,4]})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry carries neither a date nor teams, yet a record is still built from it, so the
        // score is the only thing that varies between the cases.
        const std::string body = std::string(R"({"matches":[{"num":104,"round":"Final","score":)") + c.score + "}]}";
        const auto records = build_match_records(parse_openfootball(body));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].home_score, c.home);
        EXPECT_EQ(records[0].away_score, c.away);
        // The document has no status field of its own; the status follows from the score. A usable
        // pair makes the match finished, and without one it stays scheduled.
        EXPECT_EQ(records[0].status, c.home ? MatchStatus::Finished : MatchStatus::Scheduled);
    }
    // `et` is read by the same rules as `ft`: a value of the wrong type rejects the document.
    EXPECT_THROW(parse_openfootball(R"({"matches":[{"score":{"ft":[0,0],"et":"1-0"}}]})"), AppError);
    // Null is accepted in place of the whole pair, as in the case above, but not in place of a
    // number inside it. One such entry makes the parser throw for the entire document.
    EXPECT_THROW(parse_openfootball(R"({"matches":[{"score":{"ft":[0,0],"et":[1,null]}}]})"), AppError);
}

// Football-data's fullTime includes the shoot-out, so 5-4 can stand for a 1-1 match. Each case
// parses one match and asks stored_score_line for the goals without it; the correction applies
// only when the duration names a shoot-out.
TEST(KnockoutScoreReading, FootballDataTakesTheShootOutOutOfTheScore)
{
    // The two limits drive the arithmetic out of range: kMin minus 1 and kMax plus 1 do not fit in
    // 64 bits. Signed overflow is undefined in C++, so it has to be detected before the operation.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* name;
        // Two cases are put together at run time with std::to_string. The struct must own that
        // text, because a plain pointer into the temporary string would dangle once the table is
        // built.
        std::string score;  // the JSON of one match's "score"
        std::optional<std::int64_t> home;
        std::optional<std::int64_t> away;
    };
    // For a shoot-out, regularTime plus extraTime comes first: 1+1 and 1+0 give 2-1 even though
    // fullTime says 9-9. Without both parts, penalties are subtracted from fullTime, so 5-6 less
    // 3-4 gives 2-2. The sides are worked out separately: 1 less 4 would be negative and leaves
    // home unset, while 4 less 3 still gives away 1. The array form lists fullTime, duration,
    // regularTime, extraTime and penalties in that order.
    const Case cases[] = {
        {"regular", R"({"duration":"REGULAR","fullTime":{"home":2,"away":1}})", 2, 1},
        {"no duration", R"({"fullTime":{"home":2,"away":1},"penalties":{"home":1,"away":0}})", 2, 1},
        {"extra time keeps fullTime",
         R"({"duration":"EXTRA_TIME","fullTime":{"home":1,"away":0},"regularTime":{"home":0,"away":0},
             "extraTime":{"home":1,"away":0}})", 1, 0},
        {"shoot-out from its parts",
         R"({"duration":"PENALTY_SHOOTOUT","fullTime":{"home":5,"away":4},"regularTime":{"home":1,"away":1},
             "extraTime":{"home":0,"away":0},"penalties":{"home":4,"away":3}})", 1, 1},
        {"shoot-out: fullTime minus penalties",
         R"({"duration":"PENALTY_SHOOTOUT","fullTime":{"home":5,"away":6},"penalties":{"home":3,"away":4}})", 2, 2},
        {"shoot-out: parts win over the subtraction",
         R"({"duration":"PENALTY_SHOOTOUT","fullTime":{"home":9,"away":9},"regularTime":{"home":1,"away":1},
             "extraTime":{"home":1,"away":0},"penalties":{"home":4,"away":3}})", 2, 1},
        {"shoot-out: extraTime null falls back",
         R"({"duration":"PENALTY_SHOOTOUT","fullTime":{"home":5,"away":4},"regularTime":{"home":1,"away":1},
             "extraTime":null,"penalties":{"home":4,"away":3}})", 1, 1},
        {"shoot-out not under way yet", R"({"duration":"PENALTY_SHOOTOUT","fullTime":{"home":1,"away":1}})", 1, 1},
        {"shoot-out, duration in lower case",
         R"({"duration":" penalty_shootout ","fullTime":{"home":5,"away":4},"penalties":{"home":4,"away":3}})", 1, 1},
        {"shoot-out, one side unknown",
         R"({"duration":"PENALTY_SHOOTOUT","fullTime":{"home":5,"away":null},"penalties":{"home":4,"away":3}})", 1,
         std::nullopt},
        {"shoot-out larger than fullTime",
         R"({"duration":"PENALTY_SHOOTOUT","fullTime":{"home":1,"away":4},"penalties":{"home":4,"away":3}})",
         std::nullopt, 1},
        {"shoot-out subtraction overflows",
         R"({"duration":"PENALTY_SHOOTOUT","fullTime":{"home":)" + std::to_string(kMin) +
             R"(,"away":0},"penalties":{"home":1,"away":0}})", std::nullopt, 0},
        {"parts overflow",
         R"({"duration":"PENALTY_SHOOTOUT","regularTime":{"home":)" + std::to_string(kMax) +
             R"(,"away":1},"extraTime":{"home":1,"away":0}})", std::nullopt, 1},
        {"no fullTime", R"({"duration":"PENALTY_SHOOTOUT","penalties":{"home":4,"away":3}})", std::nullopt,
         std::nullopt},
        {"positional: fullTime only", R"([{"home":3,"away":0}])", 3, 0},
        {"positional: all five places",
         R"([[5,4],"PENALTY_SHOOTOUT",[1,1],[0,0],[4,3]])", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = R"({"matches":[{"utcDate":"2026-07-19T19:00:00Z","status":"FINISHED",
            "homeTeam":{"tla":"ESP"},"awayTeam":{"tla":"ARG"},"score":)" + c.score + "}]}";
        const FdDoc document = parse_football_data(body);
        ASSERT_EQ(document.matches.size(), 1u);
        // The score is optional in the parsed match and is dereferenced on the next line, so its
        // presence has to be established first.
        ASSERT_TRUE(document.matches[0].score);
        const FdScoreLine line = stored_score_line(*document.matches[0].score);
        EXPECT_EQ(line.home, c.home);
        EXPECT_EQ(line.away, c.away);
    }
    // Football-data is read more strictly than openfootball here: a penalties array with one
    // number throws, while an openfootball `et` with one number is merely passed over.
    EXPECT_THROW(parse_football_data(R"({"matches":[{"score":{"fullTime":null,"penalties":[4]}}]})"), AppError);
    EXPECT_THROW(parse_football_data(R"({"matches":[{"score":{"duration":7}}]})"), AppError);
}

} // namespace
} // namespace terrace
