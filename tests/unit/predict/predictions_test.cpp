// The prediction game on a real SQLite file with a set clock: saving before and after kickoff,
// replacing a pick, grading against results, and the hit rate and streaks.

#include <chrono>

#include <gtest/gtest.h>

#include "base/app_error.h"
#include "prediction_table.h"
#include "match/kickoff.h"
#include "predict/predictions.h"

namespace terrace {
namespace {

using namespace std::chrono_literals;
using testing::MatchRow;
using testing::PredictionDatabase;

// The result of parse_kickoff is dereferenced unchecked, so pass only text that parses. An
// unparseable kickoff such as "to be decided" belongs in a match row, not here.
std::chrono::system_clock::time_point at(const char* text) { return parse_kickoff(text)->seconds; }

TEST(PickParsing, AcceptsTheThreeWordsTrimmedInAnyCase)
{
    struct Case {
        const char* text;
        std::optional<Pick> pick;
    };
    // The bytes E3 80 80 are the UTF-8 ideographic space, so trimming must go beyond ASCII blanks.
    // That literal is split in two because a hex escape takes every hex digit that follows, and
    // the D and A of DRAW would be swallowed. Full-width letters are not folded to ASCII, so they
    // give no pick.
    const Case cases[] = {
        {"HOME_WIN", Pick::HomeWin}, {" draw ", Pick::Draw},          {"Draw", Pick::Draw},
        {"away_win", Pick::AwayWin}, {"\xE3\x80\x80" "DRAW\n", Pick::Draw}, {"X", std::nullopt},
        {"", std::nullopt},          {"HOME WIN", std::nullopt},      {"ＤＲＡＷ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_pick(c.text), c.pick);
    }
    // The explicit length of 5 keeps the trailing NUL inside the view. A const char* in the table
    // above would end before it and test plain DRAW instead.
    EXPECT_EQ(parse_pick(std::string_view("DRAW\0", 5)), std::nullopt);
}

// Each test gets a new database with seven matches, each standing for a different reason to accept
// or refuse a pick. Tests pass the time in as an argument, so the results do not depend on the day
// they run.
class SavePrediction : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With now at 18:00:00Z, match 1 has an hour left, match 6 starts at this very second and
        // match 7 one second later. Match 3 lies a day ahead, so only its status can close it.
        db.add_match({.id = 1, .kickoff = "2026-06-11T19:00:00Z", .home = "MEX", .away = "RSA"});
        db.add_match({.id = 2, .kickoff = "2026-06-11T17:00:00Z", .home = "USA", .away = "PAR", .status = "LIVE"});
        db.add_match({.id = 3, .kickoff = "2026-06-12T19:00:00Z", .home = "CAN", .away = "QAT", .status = "POSTPONED"});
        db.add_match({.id = 4, .kickoff = "2026-06-10T19:00:00Z", .home = "BRA", .away = "MAR", .home_score = 1,
                      .away_score = 0, .status = "FINISHED"});
        db.add_match({.id = 5, .kickoff = "to be decided", .home = "W73", .away = "W74"});
        db.add_match({.id = 6, .kickoff = "2026-06-11T18:00:00Z", .home = "ARG", .away = "ALG"});
        db.add_match({.id = 7, .kickoff = "2026-06-11T18:00:01Z", .home = "FRA", .away = "SEN"});
    }

    PredictionDatabase db;
    // Tests derive other moments from this one: now + 59min is still before the kickoff of match
    // 1, and now + 1h is exactly that kickoff.
    const std::chrono::system_clock::time_point now = at("2026-06-11T18:00:00Z");
};

// The cases share one database and run in order. A refused match must show no pick, which holds
// because no earlier case has saved one for it. Match 1 is therefore refused near the top and
// accepted last.
TEST_F(SavePrediction, AcceptsOnlyScheduledMatchesBeforeKickoffAndWritesNothingOtherwise)
{
    struct Case {
        std::int64_t match_id;
        const char* pick;
        const char* error;   // the message, or nullptr when the save succeeds
        const char* stored;  // the row's pick afterwards, "" for none
    };
    // The messages fix the order of the checks: 999 with "X" reports the pick, and 999 with a good
    // pick reports the missing match. Only a match that exists is then tested for being open.
    const Case cases[] = {
        // The pick is checked before the match is even looked up.
        {999, "X", "参数无效: 无效的预测选项", ""},
        {1, "", "参数无效: 无效的预测选项", ""},
        {999, "DRAW", "未找到: 比赛 999 不存在", ""},
        {2, "DRAW", "参数无效: 比赛已开始，无法竞猜", ""},
        {3, "DRAW", "参数无效: 比赛已开始，无法竞猜", ""},
        {4, "HOME_WIN", "参数无效: 比赛已开始，无法竞猜", ""},
        {6, "DRAW", "参数无效: 比赛已开始，无法竞猜", ""},  // kickoff is exactly now
        {7, "home_win", nullptr, "HOME_WIN"},               // one second before kickoff
        {5, "\xE3\x80\x80" " Draw ", nullptr, "DRAW"},       // a kickoff that does not parse never closes
        {1, "Away_Win", nullptr, "AWAY_WIN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.match_id) + " " + c.pick);
        if (c.error) {
            try {
                save_prediction(db.db(), c.match_id, c.pick, now);
                // This failure is non-fatal, so the stored pick is still compared below when a
                // save wrongly succeeds.
                ADD_FAILURE() << "the save must be refused";
            } catch (const AppError& error) {
                EXPECT_EQ(error.message(), c.error);
            }
        } else {
            EXPECT_NO_THROW(save_prediction(db.db(), c.match_id, c.pick, now));
        }
        EXPECT_EQ(db.stored(c.match_id).first, c.stored);
    }
    // Only the saves for matches 7, 5 and 1 succeed. The total also catches a row written under an
    // id that no case looks at.
    EXPECT_EQ(db.pick_count(), 3);
}

TEST_F(SavePrediction, ASecondSaveReplacesPickAndTimeAndAStartedMatchKeepsItsPick)
{
    save_prediction(db.db(), 1, "HOME_WIN", now);
    // Backdating the row makes the new stamp differ even when both saves fall within the same
    // second.
    db.exec("UPDATE predictions SET created_at = '2000-01-01 00:00:00' WHERE match_id = 1");
    save_prediction(db.db(), 1, "draw", now + 59min);
    EXPECT_EQ(db.pick_count(), 1);
    const auto [pick, created_at] = db.stored(1);
    EXPECT_EQ(pick, "DRAW");
    EXPECT_NE(created_at, "2000-01-01 00:00:00");

    // Kickoff itself counts as started: now + 1h is 19:00:00Z, the kickoff of match 1, so the save
    // throws and the earlier DRAW must survive.
    EXPECT_THROW(save_prediction(db.db(), 1, "AWAY_WIN", now + 1h), AppError);
    EXPECT_EQ(db.stored(1).first, "DRAW");
}

// Seven picks go in and five come out: "FOO" is no pick and 99 has no match. Rows are ordered by
// kickoff and then by id, so match 3 precedes match 7 although it was added later. Match 12 is
// finished but has no away score, so it stays unrevealed, while status "FT" counts as finished for
// match 11.
TEST(PredictionListing, GradesAgainstResultsAndSkipsRowsThatCannotBeGraded)
{
    PredictionDatabase db;
    db.add_match({.id = 10, .kickoff = "2026-06-15T19:00:00Z", .home = "ESP", .away = "URU", .home_score = 2,
                  .away_score = 2, .status = "FINISHED"});
    db.add_match({.id = 11, .kickoff = "2026-06-16T19:00:00Z", .home = "GER", .away = "JPN", .home_score = 2,
                  .away_score = 2, .status = "FT"});
    db.add_match({.id = 12, .kickoff = "2026-06-14T19:00:00Z", .home = "POR", .away = "KOR", .home_score = 3,
                  .status = "FINISHED"});
    db.add_match({.id = 7, .kickoff = "2026-06-13T19:00:00Z", .home = "ENG", .away = "CRO"});
    db.add_match({.id = 3, .kickoff = "2026-06-13T19:00:00Z", .home = "NED", .away = "ECU", .status = "LIVE"});
    db.add_match({.id = 13, .kickoff = "2026-06-12T19:00:00Z", .home = "BEL", .away = "EGY"});
    db.add_pick(10, "DRAW");
    db.add_pick(11, " home_win ");  // a hand-written row is read the way a pick is parsed
    db.add_pick(12, "AWAY_WIN");
    db.add_pick(7, "DRAW");
    db.add_pick(3, "HOME_WIN");
    db.add_pick(13, "FOO");
    db.add_pick(99, "DRAW");  // its match is gone

    const auto listed = to_json(load_graded_predictions(db.db()));
    const char* expected =
        R"([{"matchId":3,"pick":"HOME_WIN","revealed":false,"actual":null,"correct":null},)"
        R"({"matchId":7,"pick":"DRAW","revealed":false,"actual":null,"correct":null},)"
        R"({"matchId":12,"pick":"AWAY_WIN","revealed":false,"actual":null,"correct":null},)"
        R"({"matchId":10,"pick":"DRAW","revealed":true,"actual":"DRAW","correct":true},)"
        R"({"matchId":11,"pick":"HOME_WIN","revealed":true,"actual":"DRAW","correct":false}])";
    // Comparing the dumped text also fixes the order of the JSON keys and the use of null, rather
    // than a missing key, for an ungraded pick.
    EXPECT_EQ(listed.dump(), expected);
    EXPECT_EQ(db.pick_count(), 7);  // nothing is cleaned up by reading
}

TEST(PredictionListing, APickThatIsNotTextFailsTheWholeRead)
{
    PredictionDatabase db;
    db.add_match({.id = 1, .kickoff = "2026-06-15T19:00:00Z", .home = "ESP", .away = "URU"});
    // SQLite keeps a blob literal as a blob even in a TEXT column, so the read meets a wrong type
    // rather than an unknown word. Match 1 exists, so the row cannot be passed over as an orphan.
    db.exec("INSERT INTO predictions (match_id, pick) VALUES (1, X'44524157')");
    try {
        load_graded_predictions(db.db());
        FAIL();
    } catch (const AppError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Database);
    }
}

TEST(PredictionStatsTest, CountsHitRateAndStreaksInKickoffOrder)
{
    // One letter per pick in kickoff order: C correct, W wrong, P pending. Match ids fall as
    // kickoffs rise, so an order by id instead of kickoff reverses the streaks.
    struct Case {
        const char* picks;
        PredictionStats expected;
    };
    // The numbers are revealed, hits, hit rate, current streak, best streak and pending. "CCPWC"
    // reveals four picks with three hits, giving 75; W ends the run of two and the last C starts a
    // run of one. Rates are cut, not rounded: 2 of 3 gives 66. A trailing P leaves the current
    // streak standing, and no revealed picks gives a rate of 0.
    const Case cases[] = {
        {"", {0, 0, 0, 0, 0, 0}},
        {"CCPWC", {4, 3, 75, 1, 2, 1}},
        {"CCP", {2, 2, 100, 2, 2, 1}},
        {"WCCC", {4, 3, 75, 3, 3, 0}},
        {"CCCW", {4, 3, 75, 0, 3, 0}},
        {"PP", {0, 0, 0, 0, 0, 2}},
        {"CWC", {3, 2, 66, 1, 1, 0}},
        {"WWC", {3, 1, 33, 1, 1, 0}},
        {"CCCCCW", {6, 5, 83, 0, 5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picks);
        PredictionDatabase db;
        const std::string picks = c.picks;
        for (std::size_t i = 0; i < picks.size(); ++i) {
            const auto id = static_cast<std::int64_t>(100 - i);
            // The day is 11 + i, so the longest case of six picks ends on the 16th. A string of
            // more than twenty letters would run past the end of June.
            MatchRow row{.id = id, .kickoff = "2026-06-" + std::to_string(11 + i) + "T19:00:00Z", .home = "XAA",
                         .away = "XBB"};
            if (picks[i] != 'P') {
                row.home_score = 2;
                // Each pick is HOME_WIN, so 2:1 makes it correct and 2:2 makes it wrong. A pending
                // match keeps the row's default scores and status.
                row.away_score = picks[i] == 'C' ? 1 : 2;
                row.status = "FINISHED";
            }
            db.add_match(row);
            db.add_pick(id, "HOME_WIN");
        }
        const auto stats = to_json(prediction_stats(load_graded_predictions(db.db())));
        // The keys of an ordered_json stay in the order written here, so comparing the dumps
        // checks the key order as well as the values.
        const nlohmann::ordered_json expected = {
            {"revealed", c.expected.revealed},           {"hits", c.expected.hits},
            {"hitRate", c.expected.hit_rate},            {"currentStreak", c.expected.current_streak},
            {"bestStreak", c.expected.best_streak},      {"pending", c.expected.pending},
        };
        EXPECT_EQ(stats.dump(), expected.dump());
    }
}

} // namespace
} // namespace terrace
