// get_schedule, get_today_matches and get_teams through the dispatcher on a real SQLite file:
// each filter field alone and combined, letter case, the positional form, malformed filters, and
// today's matches around the Beijing midnight with a set clock.

#include <gtest/gtest.h>

#include "commands/schedule.h"
#include "match_fixture.h"
#include "recording_responder.h"
#include "utc_time.h"

namespace terrace {
namespace {

using testing::utc;

using testing::Answer;
using testing::MatchDatabase;
using testing::MatchRow;

// Runs the schedule commands against a database seeded with seven matches and a clock the test can
// move. A call goes through the dispatcher to the command, which reads the database and is
// answered through a recording responder; ids() then boils a successful answer down to match ids
// in the order they came. The seed is chosen for its edges: kickoffs one second apart on either
// side of the Beijing midnight, one kickoff that is no time at all, an empty team code, and
// several statuses. The database must be built before the dispatcher, which is constructed from
// its app.
class ScheduleCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is handed over as a function that reads the member on each call, so a test may
        // set now after the commands have been registered.
        register_schedule_commands(dispatcher, [this] { return now; });
        database.add_match(MatchRow::at(1, "2026-06-11T19:00:00Z", "MEX", "RSA").in_group("A").scored(2, 1).with_status("FINISHED"));
        database.add_match(MatchRow::at(2, "2026-06-12T02:00:00Z", "KOR", "CZE").in_group("A").with_status("LIVE"));
        database.add_match(MatchRow::at(3, "2026-06-12T19:00:00Z", "CAN", "MEX").in_group("B"));
        // Beijing is eight hours ahead of UTC, so this match and the next fall on different days
        // there: 15:59:59Z is 23:59:59 on 11 June, and 16:00:00Z is 00:00 on 12 June.
        database.add_match(MatchRow::at(4, "2026-06-11T15:59:59Z", "USA", "PAR").in_group("D").with_status("POSTPONED"));
        database.add_match(MatchRow::at(5, "2026-06-11T16:00:00Z", "ARG", "ALG").in_group("J"));
        database.add_match(MatchRow::at(6, "2026-07-04T01:00:00Z", "2A", "2B").in_stage("round_of_16"));
        // Neither a time nor a home team is known yet. The row shows where such a match sorts, and
        // what an empty team filter finds.
        database.add_match(MatchRow::at(7, "TBD", "", "W1").in_stage("final"));
    }

    // The ids of the matches a successful call returned.
    std::vector<std::int64_t> ids(const char* command, const std::string& args)
    {
        const auto answers = testing::call(dispatcher, command, args);
        EXPECT_EQ(answers.size(), 1u);
        // The size is tested again because EXPECT_EQ does not leave the function, and answers[0]
        // must not be touched when there is none. ASSERT_EQ cannot be used here, since it needs a
        // function returning void.
        if (answers.size() != 1 || answers[0].kind != Answer::Kind::Value) {
            ADD_FAILURE() << "not a value: " << (answers.empty() ? "" : answers[0].json.dump());
            return {};
        }
        std::vector<std::int64_t> out;
        for (const auto& match : answers[0].json)
            out.push_back(match["id"].get<std::int64_t>());
        return out;
    }

    MatchDatabase database;
    Dispatcher dispatcher{database.app()};
    std::chrono::system_clock::time_point now = utc(2026, 6, 11, 12, 0, 0);
};

TEST_F(ScheduleCommandsTest, FiltersNarrowTheScheduleInLoadOrder)
{
    struct Case {
        const char* args;
        std::vector<std::int64_t> expected;
    };
    // Ordered by kickoff rather than by id: 4 and 5 are played on the afternoon of 11 June UTC,
    // before 1, and the undated 7 comes last.
    const std::vector<std::int64_t> all = {4, 5, 1, 2, 3, 6, 7};
    // Team, group and stage must equal the whole value, ignoring letter case, and the given fields
    // must all hold. The date is a prefix of the Beijing time: 2026-06-12 finds 5 (00:00), 1
    // (03:00) and 2 (10:00) but not 3, which is at 03:00 on the 13th, and adding " 10" leaves only
    // 2. An empty date is therefore a prefix of everything, while an empty team finds just the
    // match with an empty code. An undated kickoff is compared as its own text, so TB finds 7. The
    // array form holds team, group, stage and date in that order.
    const Case cases[] = {
        {R"({})", all},
        {R"({"filter":null})", all},
        {R"({"filter":{}})", all},
        {R"({"filter":{"team":"mex"}})", {1, 3}},
        {R"({"filter":{"team":"MEX"}})", {1, 3}},
        {R"({"filter":{"team":" MEX"}})", {}},
        {R"({"filter":{"team":"ME"}})", {}},
        {R"({"filter":{"team":""}})", {7}},
        {R"({"filter":{"team":"w1"}})", {7}},
        {R"({"filter":{"group":"a"}})", {1, 2}},
        {R"({"filter":{"group":"Z"}})", {}},
        {R"({"filter":{"stage":"ROUND_OF_16"}})", {6}},
        {R"({"filter":{"stage":""}})", {}},
        {R"({"filter":{"stage":"semi"}})", {}},
        {R"({"filter":{"date":"2026-06-12"}})", {5, 1, 2}},
        {R"({"filter":{"date":"2026-06"}})", {4, 5, 1, 2, 3}},
        {R"({"filter":{"date":""}})", all},
        {R"({"filter":{"date":"TB"}})", {7}},
        {R"({"filter":{"team":"mex","group":"B"}})", {3}},
        {R"({"filter":{"team":"MEX","date":"2026-06-12"}})", {1}},
        {R"({"filter":{"group":"A","stage":"GROUP","date":"2026-06-12 10"}})", {2}},
        {R"({"filter":{"team":null,"group":null,"stage":null,"date":null}})", all},
        {R"({"filter":{"team":"mex","season":2026,"Team":5}})", {1, 3}},
        {R"({"filter":["MEX",null,null,null]})", {1, 3}},
        {R"({"filter":[null,"a",null,"2026-06-12"]})", {1, 2}},
        {R"({"filter":[null,null,null,null]})", all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(ids("get_schedule", c.args), c.expected);
    }
}

TEST_F(ScheduleCommandsTest, MalformedFiltersAreRefusedAsPlainText)
{
    struct Case {
        const char* args;
        const char* text;
    };
    // The message names the argument, filter, even when the fault is in one of its fields. The
    // array form needs exactly four elements, so both three and five are refused, and null must be
    // written for a field that is not wanted.
    const Case cases[] = {
        {R"({"filter":{"team":5}})",
         "invalid args `filter` for command `get_schedule`: invalid type: integer `5`, expected a string"},
        {R"({"filter":{"date":["2026"]}})",
         "invalid args `filter` for command `get_schedule`: invalid type: sequence, expected a string"},
        {R"({"filter":["MEX",null,null]})",
         "invalid args `filter` for command `get_schedule`: invalid length 3, expected struct ScheduleFilter with 4 "
         "elements"},
        {R"({"filter":["MEX",null,null,null,null]})",
         "invalid args `filter` for command `get_schedule`: invalid length 5, expected struct ScheduleFilter with 4 "
         "elements"},
        {R"({"filter":[null,true,null,null]})",
         "invalid args `filter` for command `get_schedule`: invalid type: boolean `true`, expected a string"},
        {R"({"filter":"MEX"})",
         "invalid args `filter` for command `get_schedule`: invalid type: string \"MEX\", expected struct "
         "ScheduleFilter"},
        {R"({"filter":3})",
         "invalid args `filter` for command `get_schedule`: invalid type: integer `3`, expected struct ScheduleFilter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const auto answers = testing::call(dispatcher, "get_schedule", c.args);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].kind, Answer::Kind::Text);
        EXPECT_EQ(answers[0].json, c.text);
    }
}

TEST_F(ScheduleCommandsTest, AMalformedFilterIsRefusedBeforeTheDatabaseIsRead)
{
    // With the table gone, every read of it fails. A plain text refusal here therefore shows that
    // the filter was parsed before the query ran.
    database.exec("DROP TABLE matches");
    const auto refused = testing::call(dispatcher, "get_schedule", R"({"filter":{"team":5}})");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].kind, Answer::Kind::Text);

    // The counterpart: a well-formed call does reach the missing table and gets a coded database
    // error.
    const auto failed = testing::call(dispatcher, "get_schedule", R"({})");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].kind, Answer::Kind::Error);
    EXPECT_EQ(failed[0].json["code"], "DATABASE_ERROR");
    EXPECT_EQ(failed[0].json["message"], "数据库错误: no such table: matches");
}

TEST_F(ScheduleCommandsTest, TodayFollowsTheBeijingDayOfTheClockWhateverTheStatus)
{
    // 23:30 in Beijing on 11 June: the match at 15:59:59 UTC is today, the one at 16:00 UTC not.
    now = utc(2026, 6, 11, 15, 30, 0);
    // Match 4 is postponed and still listed, so the status plays no part.
    EXPECT_EQ(ids("get_today_matches", "{}"), (std::vector<std::int64_t>{4}));
    // 00:00 in Beijing on 12 June: finished, live and scheduled matches of that day.
    now = utc(2026, 6, 11, 16, 0, 0);
    EXPECT_EQ(ids("get_today_matches", "{}"), (std::vector<std::int64_t>{5, 1, 2}));
    // It is 08:00 on 30 July in Beijing, a day with no match. The undated match 7 must not turn up
    // either.
    now = utc(2026, 7, 30, 0, 0, 0);
    EXPECT_TRUE(ids("get_today_matches", "{}").empty());
}

TEST_F(ScheduleCommandsTest, TeamsComeInGroupThenCodeOrder)
{
    // No team has been added yet: an empty table answers an empty array, not an error.
    auto answers = testing::call(dispatcher, "get_teams", "{}");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].json.dump(), "[]");

    // Added in an order that is neither the expected one nor plain code order, which would put BRA
    // first. Only sorting by group and then by code gives MEX, RSA, BRA.
    database.add_team("MEX", "A", "墨西哥", "Mexico");
    database.add_team("BRA", "C", "巴西", "Brazil");
    database.add_team("RSA", "A", "南非", "South Africa");
    answers = testing::call(dispatcher, "get_teams", "{}");
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].kind, Answer::Kind::Value);
    std::vector<std::string> codes;
    for (const auto& team : answers[0].json)
        codes.push_back(team["code"]);
    EXPECT_EQ(codes, (std::vector<std::string>{"MEX", "RSA", "BRA"}));
    // Compares the dumped text, so the key names and their order are checked along with the
    // values.
    EXPECT_EQ(answers[0].json[0].dump(), R"({"code":"MEX","nameZh":"墨西哥","nameEn":"Mexico","group":"A"})");
}

TEST_F(ScheduleCommandsTest, APoisonedLockAnswersInternal)
{
    // An exception that leaves the callback marks the lock as poisoned, and it still reaches the
    // caller of with().
    EXPECT_THROW(database.db().with([](Connection&) -> int { throw std::runtime_error("boom"); }),
                 std::runtime_error);
    // The poison does not wear off after the first refusal: all three commands run on the same
    // database and get the same answer.
    for (const char* command : {"get_schedule", "get_today_matches", "get_teams"}) {
        SCOPED_TRACE(command);
        const auto answers = testing::call(dispatcher, command, "{}");
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].kind, Answer::Kind::Error);
        EXPECT_EQ(answers[0].json.dump(),
                  R"({"code":"INTERNAL","message":"poisoned lock: another task failed inside"})");
    }
}

} // namespace
} // namespace terrace
