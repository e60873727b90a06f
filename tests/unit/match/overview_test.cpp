// The overview through get_overview with a set clock: live matches, today at the Beijing
// midnight, and the choice of the next match.

#include <gtest/gtest.h>

#include "commands/schedule.h"
#include "match_fixture.h"
#include "recording_responder.h"
#include "utc_time.h"
#include "match/overview.h"

namespace terrace {
namespace {

using testing::utc;

using testing::Answer;
using testing::MatchDatabase;
using testing::MatchRow;

// The tests call the registered command, not the builder, so they cover the JSON that a page
// receives. Only the clock is replaced, through the `now` member.
class OverviewTest : public ::testing::Test {
protected:
    // The lambda captures the fixture and reads `now` on each call. A test can therefore move the
    // clock between two calls without registering the commands again.
    void SetUp() override { register_schedule_commands(dispatcher, [this] { return now; }); }

    // GoogleTest's ASSERT macros need a function that returns void, so the check is repeated as an
    // `if` that records a failure and returns early. That keeps answers[0] from being read when
    // there is no answer.
    nlohmann::ordered_json overview()
    {
        const auto answers = testing::call(dispatcher, "get_overview", "{}");
        EXPECT_EQ(answers.size(), 1u);
        if (answers.size() != 1 || answers[0].kind != Answer::Kind::Value) {
            ADD_FAILURE() << "not a value";
            return {};
        }
        return answers[0].json;
    }

    static std::vector<std::int64_t> ids(const nlohmann::ordered_json& list)
    {
        std::vector<std::int64_t> out;
        for (const auto& match : list)
            out.push_back(match["id"].get<std::int64_t>());
        return out;
    }

    // The database has to be declared before the dispatcher, since members are built in order of
    // declaration and the dispatcher's initialiser calls database.app().
    MatchDatabase database;
    Dispatcher dispatcher{database.app()};
    std::chrono::system_clock::time_point now = utc(2026, 6, 11, 15, 0, 0);
};

// All three keys are present even when there is nothing to show, so the page needs no check for
// absent ones.
TEST_F(OverviewTest, EmptyDatabaseGivesEmptyListsAndNoNextMatch)
{
    EXPECT_EQ(overview().dump(), R"({"live":[],"today":[],"nextMatch":null})");
}

TEST_F(OverviewTest, LiveAndTodayFollowStatusAndTheBeijingDay)
{
    database.add_match(MatchRow::at(1, "2026-06-11T13:00:00Z", "MEX", "RSA").with_status("FINISHED").scored(1, 0));
    database.add_match(MatchRow::at(2, "2026-06-11T14:30:00Z", "KOR", "CZE").with_status("in_play"));
    database.add_match(MatchRow::at(3, "2026-06-11T15:59:00Z", "CAN", "BIH"));
    database.add_match(MatchRow::at(4, "2026-06-11T16:00:00Z", "USA", "PAR"));
    // A kickoff that cannot be parsed belongs to no day and cannot be next, but the match is still
    // listed as live because its status says so.
    database.add_match(MatchRow::at(5, "not a time", "QAT", "SUI").with_status("LIVE"));

    // 23:00 in Beijing: the 15:59 UTC match is still today, the 16:00 UTC one is tomorrow.
    auto result = overview();
    EXPECT_EQ(ids(result["live"]), (std::vector<std::int64_t>{2, 5}));
    // Today depends only on the Beijing date of the kickoff, whatever the status: match 1 is
    // finished, 2 is live and 3 is scheduled.
    EXPECT_EQ(ids(result["today"]), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(result["nextMatch"]["id"], 3);

    // One second past the Beijing midnight the day has turned.
    now = utc(2026, 6, 11, 16, 0, 1);
    result = overview();
    EXPECT_EQ(ids(result["today"]), (std::vector<std::int64_t>{4}));
    // Match 4 is still stored as scheduled, but its 16:00:00 kickoff now lies one second in the
    // past, so no candidate is left.
    EXPECT_TRUE(result["nextMatch"].is_null());
}

// A match can last about 170 minutes with extra time and penalties; one still stored live 200
// minutes after its kickoff missed its last refresh and is not shown live any more. Its row is
// left as it was.
TEST_F(OverviewTest, AMatchStoredLiveLongAfterAnyMatchEndsIsNotLive)
{
    // The limit of 200 minutes is inclusive. At 15:00:00 match 1 is exactly 200 minutes old and
    // still counts, while match 2, one second older, does not; PAUSED is a live status too and
    // gets no exception.
    database.add_match(MatchRow::at(1, "2026-06-11T11:40:00Z", "ESP", "ARG").with_status("LIVE").scored(0, 0));
    database.add_match(MatchRow::at(2, "2026-06-11T11:39:59Z", "FRA", "BRA").with_status("PAUSED").scored(1, 1));
    database.add_match(MatchRow::at(3, "2026-06-11T12:30:00Z", "NED", "MAR").with_status("IN_PLAY").scored(2, 2));
    database.add_match(MatchRow::at(4, "not a time", "QAT", "SUI").with_status("LIVE"));

    // 15:00 is exactly 200 minutes after 11:40 and 150 after 12:30.
    EXPECT_EQ(ids(overview()["live"]), (std::vector<std::int64_t>{1, 3, 4}));
    now += std::chrono::seconds(1);
    EXPECT_EQ(ids(overview()["live"]), (std::vector<std::int64_t>{3, 4}));
    // 15:51 is 201 minutes after the 12:30 kickoff, so match 3 drops out as well. Match 4 has no
    // readable kickoff, so no age can be worked out and its stored status decides.
    now = utc(2026, 6, 11, 15, 51, 0);
    EXPECT_EQ(ids(overview()["live"]), (std::vector<std::int64_t>{4}));
    const auto stored = load_matches(database.db());
    EXPECT_EQ(stored[0].status, MatchStatus::Live);
    EXPECT_EQ(stored[0].home_score, 1);  // match 2, earliest kickoff: untouched
}

TEST_F(OverviewTest, NextMatchIsTheEarliestScheduledKickoffNotBeforeNow)
{
    struct Case {
        const char* name;
        std::vector<MatchRow> rows;
        std::int64_t next;  // 0: none
    };
    // Kickoffs are compared as instants: 23:30 at +08:00 is 15:30 UTC and so comes before 15:45Z,
    // although its text sorts later. The clock stands at 15:00:00, which makes 14:59:59 too late
    // by one second and 15:00:00 just early enough.
    const Case cases[] = {
        {"equal kickoffs: the smaller id, first in load order",
         {MatchRow::at(8, "2026-06-12T01:00:00Z"), MatchRow::at(3, "2026-06-12T01:00:00Z")}, 3},
        {"a passed scheduled match is skipped",
         {MatchRow::at(1, "2026-06-11T14:59:59Z"), MatchRow::at(2, "2026-06-12T01:00:00Z")}, 2},
        {"a kickoff exactly now qualifies",
         {MatchRow::at(1, "2026-06-11T15:00:00Z"), MatchRow::at(2, "2026-06-11T15:00:01Z")}, 1},
        {"live and postponed never are next",
         {MatchRow::at(1, "2026-06-11T16:00:00Z").with_status("LIVE"),
          MatchRow::at(2, "2026-06-11T17:00:00Z").with_status("POSTPONED"), MatchRow::at(3, "2026-06-11T18:00:00Z")},
         3},
        {"the earliest instant wins over text order",
         {MatchRow::at(1, "2026-06-11T15:45:00Z"), MatchRow::at(2, "2026-06-11T23:30:00+08:00")}, 2},
        {"unparsable kickoffs are never next", {MatchRow::at(1, "TBD"), MatchRow::at(2, "2026-06-11 19:00")}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's database serves every case and the ids repeat between cases, so rows left
        // from the previous one would clash or win the choice.
        database.exec("DELETE FROM matches");
        for (const auto& row : c.rows)
            database.add_match(row);
        const auto result = overview();
        if (c.next == 0)
            EXPECT_TRUE(result["nextMatch"].is_null());
        else
            EXPECT_EQ(result["nextMatch"]["id"], c.next);
    }
}

TEST_F(OverviewTest, BuildOverviewPassesLoaderFailuresOn)
{
    database.add_match(MatchRow::at(1, "2026-06-11T16:00:00Z"));
    database.exec("UPDATE matches SET venue = x'ff'");
    // The failure is checked at both levels: the builder lets the loader's exception through, and
    // the command turns it into one answer with an error code.
    EXPECT_THROW(build_overview(database.db(), now), AppError);
    const auto answers = testing::call(dispatcher, "get_overview", "{}");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].json["code"], "DATABASE_ERROR");
}

} // namespace
} // namespace terrace
