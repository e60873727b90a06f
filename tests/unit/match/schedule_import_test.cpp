// The schedule import end to end: real app.db, the three sources and football-data on a loopback
// stand-in, events recorded by the fake application.

#include <gtest/gtest.h>

#include "commands/dispatcher.h"
#include "fixture_file.h"
#include "match_data_env.h"
#include "recording_responder.h"
#include "net/lenient_json.h"
#include "match/schedule_import.h"

namespace terrace {
namespace {

using namespace std::chrono_literals;
using testing::kFootballDataPath;
using testing::kSource1Path;
using testing::kSource2Path;
using testing::kSource3Path;
using testing::MatchRow;
using testing::read_fixture;
using testing::reply;

// The tests run the import in the calling thread through run() or load_schedule, then look at what
// it left behind: rows, recorded events, requests sent and log lines.
class ScheduleImportTest : public testing::MatchDataTest {
protected:
    // Every test that calls this expects the stand-in's answer to arrive; the limit is generous
    // so that a loaded machine (CTest runs many suites at once) cannot turn it into a time-out.
    // The time-out cases call load_schedule with their own short limit.
    void run() { load_schedule(db.app(), 5s); }

    std::vector<std::pair<std::string, nlohmann::json>> events() { return db.app().events(); }

    // An id that is not stored throws, so the test ends with a clear message instead of comparing
    // against an empty Match. The match is returned by value because the list it came from ends
    // with the call.
    Match stored(std::int64_t id)
    {
        for (auto& match : load_matches(db.db()))
            if (match.id == id)
                return match;
        throw std::runtime_error("no match " + std::to_string(id));
    }
};

TEST_F(ScheduleImportTest, FirstSourceThatAnswersWinsAndFillsBothTables)
{
    stand_in.script(kSource1Path, reply(200, read_fixture("worldcup-2026.json")));
    run();

    // The exact list shows two things at once: the second and third sources are not asked once the
    // first has answered, and no further request follows.
    EXPECT_EQ(requested_paths(), std::vector<std::string>{kSource1Path});  // no token: no football-data request
    const auto seen = events();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "schedule-ready");
    EXPECT_TRUE(seen[0].second.is_null());
    EXPECT_EQ(count("matches"), 104);
    EXPECT_EQ(count("teams"), 42);
    const Match opener = stored(1);
    EXPECT_EQ(opener.home, "MEX");
    EXPECT_EQ(opener.utc_kickoff, "2026-06-11T18:00:00Z");
    EXPECT_EQ(opener.status, MatchStatus::Finished);
    EXPECT_EQ(opener.home_score, 2);
    EXPECT_TRUE(log_lines_with("[WARN]").empty()) << log_text();
}

// Each case makes all three sources fail in different ways and varies only the third. The event
// must carry the last failure alone, while the log keeps a line for every source.
TEST_F(ScheduleImportTest, FallsThroughInOrderAndReportsOnlyTheLastFailure)
{
    struct Case {
        const char* name;
        testing::ScriptedAnswer third;
        const char* expected_tail;  // after the third URL
        // Short only where the third answer is meant to outlast it; elsewhere generous, so that a
        // loaded machine cannot turn a prompt answer into a time-out.
        std::chrono::milliseconds limit;
    };
    // The delay of 700 ms comes before the response head and the limit is 200 ms, so the request
    // itself fails and the message speaks of the request.
    testing::ScriptedAnswer slow_head = reply(200, "{}");
    slow_head.delay = 700ms;
    // Leading blanks are valid JSON, so this body would parse if it arrived whole. It stalls after
    // the head instead, and a time-out at that point is reported as a JSON failure, unlike one
    // before the head.
    testing::ScriptedAnswer stalled = reply(200, std::string(2000, ' ') + "{\"matches\":[]}");
    stalled.stall = 700ms;
    const Case cases[] = {
        {"status", reply(503, "busy"), " 返回 HTTP 503 Service Unavailable", 5s},
        {"time-out before the head", slow_head, " 请求失败: ", 200ms},
        {"time-out inside the body", stalled, " 解析 JSON 失败: ", 200ms},
        {"not JSON", reply(200, "<html>oops</html>"), " 解析 JSON 失败: ", 5s},
        {"not UTF-8", reply(200, "{\"name\":\"\xff\xfe\"}"), " 解析 JSON 失败: ", 5s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The new database holds no matches, so a failed run ends in an error event. With stored
        // matches it would end in schedule-ready.
        testing::MatchDatabase fresh;
        stand_in.script(kSource1Path, reply(404, "missing"));
        // This answer has status 200 and is well formed apart from the repeated key. Its rejection
        // shows that the content, not just the HTTP status, decides whether the next source is
        // tried.
        stand_in.script(kSource2Path, reply(200, R"({"matches":[{"num":1,"num":2}]})"));
        stand_in.script(kSource3Path, c.third);
        // The log moves to this case's own directory, so the warnings counted below come from this
        // run alone.
        use_log(fresh.dir());
        // The server is shared by all cases and keeps every request, so the ones made earlier are
        // counted first and used as the offset.
        const std::size_t before = stand_in.requests().size();

        load_schedule(fresh.app(), c.limit);

        const auto requests = stand_in.requests();
        ASSERT_EQ(requests.size(), before + 3);
        EXPECT_EQ(requests[before].path, kSource1Path);
        EXPECT_EQ(requests[before + 1].path, kSource2Path);
        EXPECT_EQ(requests[before + 2].path, kSource3Path);
        const auto seen = fresh.app().events();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, "schedule-error");
        const std::string payload = seen[0].second.get<std::string>();
        const std::string expected_start = "所有赛程数据源均失败: " + url(kSource3Path) + c.expected_tail;
        // rfind with position 0 can match only at the start, so this is a prefix test. The rest of
        // the message comes from the network or JSON library and is left open.
        EXPECT_EQ(payload.rfind(expected_start, 0), 0u) << payload;
        EXPECT_EQ(payload.find(kSource1Path), std::string::npos);
        // Cleaning the text a second time must change nothing. This matters for the "not UTF-8"
        // case, where bytes of the body could end up in the message; dump() throws on invalid
        // UTF-8, and the event could then not be sent.
        EXPECT_EQ(payload, lenient_json::valid_utf8(payload));
        EXPECT_NO_THROW(seen[0].second.dump());

        const auto warnings = log_lines_with("[WARN]");
        // Three warnings come from the sources, one each in the order they were tried, and the
        // fourth sums up the run.
        ASSERT_EQ(warnings.size(), 4u);
        EXPECT_NE(warnings[0].find("[terrace_lib::services::schedule][WARN] 赛程源失败，尝试下一个 → " +
                                   url(kSource1Path) + " 返回 HTTP 404 Not Found"),
                  std::string::npos);
        EXPECT_NE(warnings[1].find("重复的键 \"num\""), std::string::npos) << warnings[1];
        EXPECT_NE(warnings[2].find("赛程源失败，尝试下一个 → " + url(kSource3Path)), std::string::npos);
        EXPECT_NE(warnings[3].find("[terrace_lib][WARN] 赛程预载失败（无本地缓存）: 所有赛程数据源均失败: "),
                  std::string::npos);
    }
}

TEST_F(ScheduleImportTest, AStoredScheduleOutlivesAFailedImport)
{
    struct Case {
        bool cached;
        const char* event;
    };
    // The two runs fail in the same way and differ only in whether a match is already stored. That
    // alone decides between schedule-ready with the old data and schedule-error.
    for (const Case c : {Case{true, "schedule-ready"}, Case{false, "schedule-error"}}) {
        SCOPED_TRACE(c.cached ? "with stored matches" : "without stored matches");
        testing::MatchDatabase fresh;
        if (c.cached)
            fresh.add_match(MatchRow::at(7, "2026-06-11T19:00:00Z", "MEX", "RSA").scored(1, 0).with_status("LIVE"));
        use_log(fresh.dir());
        load_schedule(fresh.app(), 200ms);  // nothing is scripted: every source answers 404

        const auto seen = fresh.app().events();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, c.event);
        // The warning about using the local cache must appear exactly once with a stored match and
        // not at all without one.
        EXPECT_EQ(log_lines_with("openfootball 刷新失败，沿用本地缓存: 所有赛程数据源均失败: ").size(), c.cached ? 1u : 0u);
        const auto matches = load_matches(fresh.db());
        ASSERT_EQ(matches.size(), c.cached ? 1u : 0u);
        if (c.cached) {
            EXPECT_EQ(matches[0].status, MatchStatus::Live);
        }
    }
}

TEST_F(ScheduleImportTest, AFailedCacheTestFailsTheRunWithoutFetching)
{
    // Without the table, the check for stored matches fails before anything is fetched. That is
    // why the request list is empty and the message is a database error, not a source failure.
    db.exec("DROP TABLE matches");
    run();
    EXPECT_TRUE(requested_paths().empty());
    const auto seen = events();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "schedule-error");
    EXPECT_EQ(seen[0].second.get<std::string>().rfind("数据库错误: ", 0), 0u) << seen[0].second;
}

TEST_F(ScheduleImportTest, ImportOverwritesListedMatchesAndDeletesNothing)
{
    // The three rows stand for three situations: 1 is in the document with a result, 73 is in it
    // without one, and 999 is not in it at all.
    db.add_match(MatchRow::at(1, "2026-06-11T19:00:00Z", "XXX", "YYY").scored(3, 3).with_status("LIVE"));
    db.add_match(MatchRow::at(73, "2026-06-28T19:00:00Z", "MEX", "KOR").scored(1, 0).with_status("FINISHED"));
    db.add_match(MatchRow::at(999, "2030-01-01T00:00:00Z", "AAA", "BBB"));
    db.add_team("MEX", "Z", "旧名", "Old");
    stand_in.script(kSource1Path, reply(200, read_fixture("worldcup-2026.json")));
    run();

    // 104 matches from the document plus row 999 make 105; rows 1 and 73 are overwritten in place
    // and add nothing.
    EXPECT_EQ(count("matches"), 105);
    EXPECT_EQ(stored(1).home, "MEX");
    EXPECT_EQ(stored(1).status, MatchStatus::Finished);
    const Match knockout = stored(73);  // a result that the document does not carry is cleared
    EXPECT_EQ(knockout.home, "2A");
    EXPECT_FALSE(knockout.home_score);
    EXPECT_FALSE(knockout.away_score);
    EXPECT_EQ(knockout.status, MatchStatus::Scheduled);
    EXPECT_EQ(stored(999).home, "AAA");
    const auto teams = load_teams(db.db());
    const auto mexico = std::find_if(teams.begin(), teams.end(), [](const Team& t) { return t.code == "MEX"; });
    ASSERT_NE(mexico, teams.end());
    // Team rows are overwritten as well: group Z and the old name give way to the values from the
    // import.
    EXPECT_EQ(mexico->group, "A");
    EXPECT_EQ(mexico->name_zh, "墨西哥");
}

TEST_F(ScheduleImportTest, AFailingMatchWriteRollsBackItsTransactionButKeepsTheTeams)
{
    // The trigger refuses the match with id 50 partway through the list. The count of 0 below
    // shows that the matches written before it are undone too, while the 42 teams, stored earlier
    // in a separate step, remain.
    db.exec("CREATE TRIGGER refuse BEFORE INSERT ON matches WHEN NEW.id = 50 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    stand_in.script(kSource1Path, reply(200, read_fixture("worldcup-2026.json")));
    run();

    EXPECT_EQ(count("teams"), 42);
    EXPECT_EQ(count("matches"), 0);
    const auto seen = events();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "schedule-error");
    EXPECT_NE(seen[0].second.get<std::string>().find("refused"), std::string::npos);
    // The connection is not left inside a transaction: the next write works.
    db.exec("DROP TRIGGER refuse");
    EXPECT_NO_THROW(upsert_matches(db.db(), {Match{}}));
}

TEST_F(ScheduleImportTest, FootballDataChangesBringASecondReadyEvent)
{
    const auto records = build_match_records(parse_openfootball(read_fixture("worldcup-2026.json")));
    nlohmann::json fd_matches = nlohmann::json::array();
    // The football-data reply is built from the records of the same document, so kickoff and team
    // codes agree with the stored rows. Otherwise the two results could not be assigned to their
    // matches.
    for (const Match& match : {records[3], records[4]}) {
        fd_matches.push_back({{"utcDate", match.utc_kickoff},
                              {"status", "IN_PLAY"},
                              {"homeTeam", {{"tla", match.home}}},
                              {"awayTeam", {{"tla", match.away}}},
                              {"score", {{"fullTime", {{"home", 1}, {"away", 0}}}}}});
    }
    stand_in.script(kSource1Path, reply(200, read_fixture("worldcup-2026.json")));
    stand_in.script(kFootballDataPath, reply(200, nlohmann::json{{"matches", fd_matches}}.dump()));
    ::setenv("FOOTBALL_DATA_TOKEN", " fd-token-4711 ", 1);
    // The token is read from the environment during the run, so it has to be set before this call.
    run();

    const auto seen = events();
    // The first event follows the openfootball import, and the second comes only because the
    // football-data step changed rows. When that step changes nothing, there is just one.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "schedule-ready");
    EXPECT_EQ(seen[1].first, "schedule-ready");
    EXPECT_EQ(stored(records[3].id).status, MatchStatus::Live);
    EXPECT_EQ(stored(records[4].id).home_score, 1);
    const auto requests = stand_in.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The variable was set with a blank on either side, and the header must carry the token
    // without them.
    EXPECT_EQ(requests[1].headers.find("X-Auth-Token")->second, "fd-token-4711");
}

TEST_F(ScheduleImportTest, AFootballDataFailureIsOnlyLoggedAndTheTokenNeverIs)
{
    stand_in.script(kSource1Path, reply(200, read_fixture("worldcup-2026.json")));
    // The server repeats the token in its reply, so the test also catches a log line that merely
    // quotes the response body.
    stand_in.script(kFootballDataPath, reply(403, R"({"message":"bad token fd-token-4711"})"));
    ::setenv("FOOTBALL_DATA_TOKEN", "fd-token-4711", 1);
    run();

    const auto seen = events();
    // The single schedule-ready event shows that a refused football-data request neither turns the
    // run into an error nor announces a second change.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "schedule-ready");
    EXPECT_EQ(log_lines_with("[terrace_lib][WARN] football-data 增量刷新失败（忽略）: football-data 返回 403 Forbidden（token "
                             "无效或限流？）")
                  .size(),
              1u)
        << log_text();
    // The whole log is searched, not just the warnings, so the token may not appear at any level.
    EXPECT_EQ(log_text().find("fd-token-4711"), std::string::npos);
}

TEST_F(ScheduleImportTest, ReloadCommandResolvesNullAndThePreloadRunsOnThePool)
{
    stand_in.script(kSource1Path, reply(200, read_fixture("worldcup-2026.json")));
    Dispatcher dispatcher(db.app());
    register_all_commands(dispatcher);
    const auto answers = testing::call(dispatcher, "reload_schedule", "{}");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, testing::Answer::Kind::Value);
    // The command answers with null and no data. The result of the run reaches the page through
    // the event, which is already recorded when the command has answered.
    EXPECT_TRUE(answers[0].json.is_null());
    EXPECT_EQ(events().size(), 1u);

    spawn_schedule_preload(db.app());
    // The preload runs on another thread and may still be going when the call returns, so the test
    // has to wait for the second event. The ASSERT also keeps events()[1] from reading past the
    // end.
    ASSERT_TRUE(db.app().wait_for_events(2));
    EXPECT_EQ(events()[1].first, "schedule-ready");
}

// An event reaches only pages that are already listening. The last outcome is therefore kept as
// well, with a running number, and can be asked for at any time.
TEST_F(ScheduleImportTest, TheLatestOutcomeWaitsForPagesThatAskLater)
{
    Dispatcher dispatcher(db.app());
    register_all_commands(dispatcher);
    // The answer is dumped and parsed again to turn ordered JSON into the plain type, whose
    // comparison does not depend on the order of the keys.
    const auto latest = [&] {
        const auto answers = testing::call(dispatcher, "get_schedule_outcome", "{}");
        EXPECT_EQ(answers.size(), 1u);
        return answers.empty() ? nlohmann::json() : nlohmann::json::parse(answers[0].json.dump());
    };
    EXPECT_TRUE(latest().is_null());   // no run has ended yet

    load_schedule(db.app(), 5s);   // nothing scripted: every source answers 404, nothing is stored
    const auto failed = latest();
    EXPECT_EQ(failed["seq"], 1);
    EXPECT_EQ(failed["event"], "schedule-error");
    ASSERT_TRUE(failed["payload"].is_string());
    // The kept payload must be the same text as the one sent with the event, so an early page and
    // a late one show the same message.
    EXPECT_EQ(failed["payload"], events().at(0).second);
    EXPECT_EQ(failed["payload"].template get<std::string>().rfind("所有赛程数据源均失败: ", 0), 0u);

    stand_in.script(kSource1Path, reply(200, read_fixture("worldcup-2026.json")));
    load_schedule(db.app(), 5s);
    // The second run replaces the first outcome entirely: the number goes from 1 to 2, and the
    // error text gives way to null.
    EXPECT_EQ(latest(), (nlohmann::json{{"seq", 2}, {"event", "schedule-ready"}, {"payload", nullptr}}));
    // The same outcome still answers a second page, until the next run ends.
    EXPECT_EQ(latest()["seq"], 2);
}

} // namespace
} // namespace terrace
