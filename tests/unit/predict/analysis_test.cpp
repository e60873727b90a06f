// The match analysis, the pick hints and the model's track record, on in-memory match lists and
// on a real SQLite file.

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "match_fixture.h"
#include "match_values.h"
#include "predict/analysis.h"

namespace terrace {
namespace {

using testing::finished;
using testing::match_value;
using testing::MatchDatabase;
using testing::MatchRow;

TEST(TeamForm, CountsAllFinishedMatchesButShowsTheLastFiveOldestFirst)
{
    // Listed out of kickoff order on purpose; the form follows the kickoffs.
    const std::vector<Match> matches = {
        finished(7, "2026-06-17T19:00:00Z", "XBB", "USA", 0, 2),                           // win
        finished(1, "2026-06-11T19:00:00Z", "USA", "XBB", 3, 0),                           // win
        finished(2, "2026-06-12T19:00:00Z", "usa", "XCC", 0, 1),                           // loss
        finished(3, "2026-06-13T19:00:00Z", "XDD", "Usa", 1, 1),                           // draw
        finished(4, "2026-06-14T19:00:00Z", "USA", "XEE", 2, 2),                           // draw
        finished(5, "2026-06-15T19:00:00Z", "XFF", "USA", 4, 1),                           // loss
        finished(6, "2026-06-16T19:00:00Z", "USA", "XGG", 1, 0),                           // win
        match_value(8, "2026-06-18T19:00:00Z", "USA", "XHH", 5, 0, MatchStatus::Live),     // not finished
        match_value(9, "2026-06-19T19:00:00Z", "USA", "XII", 5, std::nullopt, MatchStatus::Finished),
        finished(10, "2026-06-20T19:00:00Z", " USA", "XJJ", 9, 0),                         // not trimmed: not USA
    };
    const auto form = team_form_summary(matches, "usa");
    EXPECT_EQ(form.played, 7);
    EXPECT_EQ(form.form, "平平负胜胜");
    EXPECT_EQ(form.points, 3 * 3 + 2 * 1);
    EXPECT_EQ(form.goals_for, 3 + 0 + 1 + 2 + 1 + 1 + 2);
    EXPECT_EQ(form.goals_against, 0 + 1 + 1 + 2 + 4 + 0 + 0);

    const auto none = team_form_summary(matches, "XZZ");
    EXPECT_EQ(none.played, 0);
    EXPECT_EQ(none.form, "");
}

TEST(TeamForm, PerMatchAveragesRoundHalvesAwayFromZero)
{
    struct Case {
        std::int64_t sum;
        std::int64_t played;
        const char* shown;  // as the page receives it
    };
    // 1/4, 5/4 and 9/4 are the halves that round-half-to-even would turn into 0.2, 1.2 and 2.2.
    const Case cases[] = {{5, 3, "1.7"}, {1, 4, "0.3"}, {3, 4, "0.8"}, {5, 4, "1.3"},
                          {9, 4, "2.3"}, {7, 2, "3.5"}, {0, 0, "0.0"}, {4, 2, "2.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sum) + "/" + std::to_string(c.played));
        EXPECT_EQ(nlohmann::ordered_json(per_match_average(c.sum, c.played)).dump(), c.shown);
    }
}

TEST(MatchAnalysisTest, BeforeAnyResultAndAfterOne)
{
    MatchDatabase db;
    db.add_match({.id = 1, .kickoff = "2026-06-12T19:00:00Z", .home = "USA", .away = "CAN"});
    const auto before = to_json(build_match_analysis(db.db(), 1));
    const char* expected_before =
        R"({"matchId":1,"home":"USA","away":"CAN","homeElo":1835,"awayElo":1750,"homeWinProb":50,"drawProb":23,)"
        R"("awayWinProb":27,"homeForm":"","awayForm":"","comparisons":[{"label":"已赛场次","home":0.0,"away":0.0},)"
        R"({"label":"积分","home":0.0,"away":0.0},{"label":"场均进球","home":0.0,"away":0.0},)"
        R"({"label":"场均失球","home":0.0,"away":0.0}],"note":"美国 与 加拿大 的胜负概率基于 Elo 评分模型（赛前实力评分 )"
        "美国 1835 \u00B7 加拿大 1750，每完赛一场按净胜球更新）的确定性测算，仅供赛事资讯参考，不构成任何投注、竞猜或决策建议。\"}";
    EXPECT_EQ(before.dump(), expected_before);

    // The analysed match's own result counts once it is finished.
    db.exec("UPDATE matches SET home_score = 0, away_score = 0, status = 'FINISHED' WHERE id = 1");
    const auto after = build_match_analysis(db.db(), 1);
    EXPECT_EQ(after.home_elo, 1828);
    EXPECT_EQ(after.away_elo, 1757);
    EXPECT_EQ(after.probabilities, (Percentages{48, 24, 28}));
    EXPECT_EQ(after.home_form, "平");
    EXPECT_EQ(after.away_form, "平");
    ASSERT_EQ(after.comparisons.size(), 4u);
    EXPECT_EQ(after.comparisons[0].home, 1.0);
    EXPECT_EQ(after.comparisons[1].away, 1.0);
    EXPECT_EQ(after.comparisons[2].home, 0.0);
    EXPECT_NE(after.note.find("美国 1828 \u00B7 加拿大 1757"), std::string::npos);
}

TEST(MatchAnalysisTest, UnknownCodesAreNamedAsStoredAndRateDefault)
{
    MatchDatabase db;
    db.add_match({.id = 73, .kickoff = "2026-07-01T19:00:00Z", .stage = "round_of_32", .home = "W73", .away = "xyz"});
    const auto analysis = build_match_analysis(db.db(), 73);
    EXPECT_EQ(analysis.home_elo, 1500);
    EXPECT_EQ(analysis.away_elo, 1500);
    EXPECT_EQ(analysis.probabilities, (Percentages{35, 30, 35}));
    EXPECT_EQ(analysis.note.rfind("W73 与 xyz 的", 0), 0u);
    EXPECT_NE(analysis.note.find("W73 1500 \u00B7 xyz 1500"), std::string::npos);
}

TEST(MatchAnalysisTest, UnknownIdIsNotFoundAndNothingElseFails)
{
    MatchDatabase db;
    db.add_match({.id = 1, .kickoff = "2026-06-12T19:00:00Z", .home = "USA", .away = "CAN"});
    try {
        build_match_analysis(db.db(), -7);
        FAIL() << "an unknown id must not be analysed";
    } catch (const AppError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::NotFound);
        EXPECT_EQ(error.message(), "未找到: 比赛 -7 不存在");
    }
}

TEST(MatchAnalysisTest, AFailingLoadIsHandedOnUnchanged)
{
    MatchDatabase db;
    db.exec("INSERT INTO matches (id, utc_kickoff, home, away) VALUES (1, 'x', X'41', 'CAN')");
    EXPECT_THROW(build_match_analysis(db.db(), 1), AppError);
    db.exec("DROP TABLE matches");
    try {
        build_match_analysis(db.db(), 1);
        FAIL();
    } catch (const AppError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Database);
    }
}

TEST(PickHints, OneHintPerStoredMatchInListOrderWhateverItsStatus)
{
    const std::vector<Match> matches = {
        finished(4, "2026-06-11T19:00:00Z", "XAA", "XBB", 1, 0),
        match_value(2, "2026-06-12T19:00:00Z", "XCC", "XDD"),
        match_value(9, "2026-06-13T19:00:00Z", "USA", "CAN", 0, 0, MatchStatus::Live),
        match_value(3, "2026-06-14T19:00:00Z", "XAA", "XBB", std::nullopt, std::nullopt, MatchStatus::Postponed),
    };
    const auto hints = pick_hints(matches);
    ASSERT_EQ(hints.size(), 4u);
    // The finished match is rated with its own result already applied (1530 against 1470).
    EXPECT_EQ(hints[0].match_id, 4);
    EXPECT_EQ(hints[0].probabilities, (Percentages{46, 25, 29}));
    EXPECT_EQ(hints[1].match_id, 2);
    EXPECT_EQ(hints[1].probabilities, (Percentages{35, 30, 35}));
    EXPECT_EQ(hints[2].match_id, 9);
    EXPECT_EQ(hints[2].probabilities, (Percentages{50, 23, 27}));
    EXPECT_EQ(hints[3].match_id, 3);
    EXPECT_EQ(hints[3].probabilities, (Percentages{46, 25, 29}));
    EXPECT_EQ(to_json(hints)[1].dump(), R"({"matchId":2,"homeWinProb":35,"drawProb":30,"awayWinProb":35})");
}

TEST(AiTrackRecordTest, JudgesEachMatchWithTheRatingsItHadBeforeIt)
{
    struct Case {
        const char* name;
        std::vector<Match> matches;
        std::int64_t revealed, hits, hit_rate;
    };
    const std::vector<Case> cases = {
        {"nothing finished", {match_value(1, "2026-06-11T19:00:00Z", "USA", "CAN")}, 0, 0, 0},
        // Picks: home (equal), home (XAA now ahead), home (USA ahead); the draw is a miss.
        {"home, draw, home",
         {finished(1, "2026-06-11T19:00:00Z", "XAA", "XBB", 1, 0), finished(2, "2026-06-12T19:00:00Z", "XAA", "XBB", 0, 0),
          finished(3, "2026-06-13T19:00:00Z", "USA", "CAN", 2, 0)},
         3, 2, 66},
        // Before the match both sides are 1500, so the model picks the home side and misses; with
        // the ratings after the match (1447.5 against 1552.5) it would pick the away side and hit.
        {"pre-match ratings, not final ones", {finished(1, "2026-06-11T19:00:00Z", "XAA", "XBB", 0, 3)}, 1, 0, 0},
        // Listed out of kickoff order: replayed by kickoff the picks are home (hit), away (miss)
        // and away (hit); replayed in list order all three would miss.
        {"order of the replay",
         {finished(3, "2026-06-13T19:00:00Z", "XAA", "XBB", 0, 1), finished(1, "2026-06-11T19:00:00Z", "XAA", "XBB", 1, 0),
          finished(2, "2026-06-12T19:00:00Z", "XBB", "XAA", 2, 0)},
         3, 2, 66},
        {"live and scoreless matches do not count",
         {finished(1, "2026-06-11T19:00:00Z", "XAA", "XBB", 1, 0),
          match_value(2, "2026-06-12T19:00:00Z", "XAA", "XBB", 1, 0, MatchStatus::Live),
          match_value(3, "2026-06-13T19:00:00Z", "XAA", "XBB", 1, std::nullopt, MatchStatus::Finished)},
         1, 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = ai_track_record(c.matches);
        EXPECT_EQ(record.revealed, c.revealed);
        EXPECT_EQ(record.hits, c.hits);
        EXPECT_EQ(record.hit_rate, c.hit_rate);
    }
}

} // namespace
} // namespace terrace
