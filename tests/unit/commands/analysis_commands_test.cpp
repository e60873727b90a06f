// The prediction and analysis commands through the dispatcher: argument reading, the error
// objects the page receives, and the answers on a real SQLite file with a set clock.

#include <gtest/gtest.h>

#include "commands/analysis.h"
#include "commands/dispatcher.h"
#include "prediction_table.h"
#include "recording_responder.h"
#include "match/kickoff.h"

namespace terrace {
namespace {

using testing::Answer;
using testing::call;
using testing::PredictionDatabase;

// Two matches lie on either side of a fixed clock, so one refuses a pick and the other takes it.
// gtest builds a new fixture for each test, so the table dropped and the lock poisoned in one test
// do not reach the next.
class AnalysisCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The only match with a score, and so the source of the form, averages and ratings the
        // answers are checked against. Its kickoff on 11 June is before the clock, which is why a
        // pick on it is refused.
        db.add_match({.id = 1, .kickoff = "2026-06-11T19:00:00Z", .home = "USA", .away = "CAN", .home_score = 0,
                      .away_score = 3, .status = "FINISHED"});
        // Kickoff is five days after the clock, so picks on this match are still open.
        db.add_match({.id = 2, .kickoff = "2026-06-20T19:00:00Z", .home = "USA", .away = "CAN"});
        // The commands ask this callable for the time, fixed at 15 June 12:00 UTC, so open or
        // closed does not depend on the day the test runs. The text must stay a kickoff the parser
        // accepts, since the result is dereferenced directly.
        register_analysis_commands(dispatcher, [] { return parse_kickoff("2026-06-15T12:00:00Z")->seconds; });
    }

    // Declared before the dispatcher, whose initializer calls db.app(): members are built in this
    // order and destroyed in reverse.
    PredictionDatabase db;
    Dispatcher dispatcher{db.app()};
};

using Case = testing::ExpectedAnswer;
using testing::expect_answer;

TEST_F(AnalysisCommands, AnswerWithValuesAndTheGameErrorTexts)
{
    // The rows share one database and run in order. The first listing is [] because the five saves
    // before it were refused; the " away_win " save then gives one listed pick and pending 1. Row
    // one has both a bad pick and an unknown match and is answered for the pick, so the pick is
    // checked first. Refusals by the command are objects with a code, those by the argument
    // readers plain text.
    const Case cases[] = {
        {"save_prediction", R"({"matchId":999,"pick":"X"})", Answer::Kind::Error,
         R"({"code":"INVALID_INPUT","message":"参数无效: 无效的预测选项"})"},
        {"save_prediction", R"({"matchId":999,"pick":"draw"})", Answer::Kind::Error,
         R"({"code":"NOT_FOUND","message":"未找到: 比赛 999 不存在"})"},
        {"save_prediction", R"({"matchId":1,"pick":"DRAW"})", Answer::Kind::Error,
         R"({"code":"INVALID_INPUT","message":"参数无效: 比赛已开始，无法竞猜"})"},
        {"save_prediction", R"({"matchId":"2","pick":"DRAW"})", Answer::Kind::Text,
         R"("invalid args `matchId` for command `save_prediction`: invalid type: string \"2\", expected i64")"},
        {"save_prediction", R"({"matchId":2})", Answer::Kind::Text,
         R"("invalid args `pick` for command `save_prediction`: command save_prediction missing required key pick")"},
        {"get_predictions", "{}", Answer::Kind::Value, "[]"},
        {"save_prediction", R"({"matchId":2,"pick":" away_win "})", Answer::Kind::Value, "null"},
        {"get_predictions", "{}", Answer::Kind::Value,
         R"([{"matchId":2,"pick":"AWAY_WIN","revealed":false,"actual":null,"correct":null}])"},
        {"get_prediction_stats", "{}", Answer::Kind::Value,
         R"({"revealed":0,"hits":0,"hitRate":0,"currentStreak":0,"bestStreak":0,"pending":1})"},
        {"get_match_analysis", R"({"matchId":-1})", Answer::Kind::Error,
         R"({"code":"NOT_FOUND","message":"未找到: 比赛 -1 不存在"})"},
        {"get_match_analysis", R"({"matchId":1.0})", Answer::Kind::Text,
         R"("invalid args `matchId` for command `get_match_analysis`: invalid type: floating point `1.0`, expected i64")"},
        {"get_ai_track_record", "{}", Answer::Kind::Value, R"({"revealed":1,"hits":0,"hitRate":0})"},
        // After the 0-3 USA stands at 1835 - 65.09 and CAN at 1750 + 65.09: a gap of about 45
        // points the other way, the mirror of 1545 against 1500 (43, 26, 31).
        {"get_pick_hints", "{}", Answer::Kind::Value,
         R"([{"matchId":1,"homeWinProb":31,"drawProb":26,"awayWinProb":43},)"
         R"({"matchId":2,"homeWinProb":31,"drawProb":26,"awayWinProb":43}])"},
    };
    for (const auto& c : cases)
        expect_answer(dispatcher, c);

    // Match 2 has not been played, so its figures come from match 1 alone: USA lost 0-3 and CAN
    // won.
    const auto analysis = call(dispatcher, "get_match_analysis", R"({"matchId":2})");
    ASSERT_EQ(analysis.size(), 1u);
    ASSERT_EQ(analysis[0].kind, Answer::Kind::Value);
    EXPECT_EQ(analysis[0].json["homeForm"], "负");
    EXPECT_EQ(analysis[0].json["awayForm"], "胜");
    // Goals conceded per match: USA 3 / 1 = 3.0, CAN 0 / 1 = 0.0. Comparing the dumped text also
    // pins the row's position, the key order and the decimal in 3.0.
    EXPECT_EQ(analysis[0].json["comparisons"][3].dump(), R"({"label":"场均失球","home":3.0,"away":0.0})");
}

TEST_F(AnalysisCommands, DatabaseFailuresReachThePageWithTheirCodes)
{
    // The matches table stays, so only statements on predictions can fail.
    db.exec("DROP TABLE predictions");
    const auto listing = call(dispatcher, "get_predictions", "{}");
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].json["code"], "DATABASE_ERROR");
    // The pick is valid and match 2 is open, so the save gets past its own checks and fails on the
    // missing table.
    const auto save = call(dispatcher, "save_prediction", R"({"matchId":2,"pick":"DRAW"})");
    EXPECT_EQ(save[0].json["code"], "DATABASE_ERROR");

    // A task that failed inside the lock poisons it; every command here reads the database.
    EXPECT_THROW(db.db().with([](Connection&) -> int { throw std::runtime_error("boom"); }), std::runtime_error);
    // The predictions table is still missing, yet the answer is now INTERNAL and not
    // DATABASE_ERROR: the poisoned lock is met before a statement runs.
    for (const char* command :
         {"get_predictions", "get_prediction_stats", "get_ai_track_record", "get_pick_hints"}) {
        expect_answer(dispatcher, {command, "{}", Answer::Kind::Error,
                           R"({"code":"INTERNAL","message":"poisoned lock: another task failed inside"})"});
    }
    expect_answer(dispatcher, {"get_match_analysis", R"({"matchId":1})", Answer::Kind::Error,
                       R"({"code":"INTERNAL","message":"poisoned lock: another task failed inside"})"});
    // The pick is still parsed first, before the lock is touched.
    expect_answer(dispatcher, {"save_prediction", R"({"matchId":2,"pick":"?"})", Answer::Kind::Error,
                       R"({"code":"INVALID_INPUT","message":"参数无效: 无效的预测选项"})"});
}

TEST(AnalysisCommandTable, TheApplicationRegistersAllSix)
{
    // Uses the application's full registration, not the fixture's direct call, so a command left
    // out of that table fails here even when the tests above pass.
    testing::FakeApp app;
    Dispatcher dispatcher{app};
    register_all_commands(dispatcher);
    for (const char* name : {"save_prediction", "get_predictions", "get_prediction_stats", "get_match_analysis",
                             "get_ai_track_record", "get_pick_hints"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(dispatcher.has(name));
    }
}

} // namespace
} // namespace terrace
