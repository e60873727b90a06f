// The football-data refresh and the score commands: token resolution, pairing, match windows,
// the request itself and its failures, against real app.db files and a loopback stand-in.

#include <gtest/gtest.h>

#include "commands/dispatcher.h"
#include "store/schema.h"
#include "match_data_env.h"
#include "recording_responder.h"
#include "store/config_store.h"
#include "match/kickoff.h"
#include "match/score.h"
#include "match/score_document.h"

namespace terrace {
namespace {

using namespace std::chrono_literals;
using testing::kFootballDataPath;
using testing::MatchRow;
using testing::reply;

// Turns a UTC text into a clock value through parse_kickoff, so the "now" of a test is read by the
// same parser as the answers under test. An unreadable text throws, which makes a typo in a case
// table fail the test instead of dereferencing an empty optional.
std::chrono::system_clock::time_point at(const char* utc)
{
    const auto instant = parse_kickoff(utc);
    if (!instant)
        throw std::runtime_error(std::string("bad instant ") + utc);
    return std::chrono::system_clock::time_point(instant->seconds);
}

class ScoreTest : public testing::MatchDataTest {
protected:
    AppState& state() { return db.app().state(); }

    // Reloads the matches from the database on every call, so an assertion sees what was written
    // rather than an object from before the refresh. The result is a copy. An unknown id throws
    // and so fails the test.
    Match stored(std::int64_t id)
    {
        for (auto& match : load_matches(db.db()))
            if (match.id == id)
                return match;
        throw std::runtime_error("no match " + std::to_string(id));
    }

    // Adds up exact matches of the path, since the comparison yields 0 or 1. The count runs over
    // the whole test, so a test that looks at one step takes the value before it and compares the
    // difference.
    std::size_t football_data_requests()
    {
        std::size_t count = 0;
        for (const auto& path : requested_paths())
            count += path == kFootballDataPath;
        return count;
    }
};

// Passes its own reader to resolve_football_data_token, so a missing, blank or failing setting can
// be produced without touching a database.
TEST_F(ScoreTest, ResolvesTheTokenFromTheSettingThenTheEnvironment)
{
    struct Case {
        const char* name;
        // No value means the setting does not exist, which is distinct from a setting that holds
        // blanks.
        std::optional<std::string> configured;
        bool read_fails;
        const char* env;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"setting", "tok", false, nullptr, "tok"},
        {"setting trimmed", " \ttok\u3000", false, "env", "tok"},
        {"blank setting falls back", "   ", false, " envtok ", "envtok"},
        {"no setting", std::nullopt, false, "env", "env"},
        {"unreadable setting", "ignored", true, "env", "env"},
        {"both blank", " ", false, " ", std::nullopt},
        {"nothing at all", std::nullopt, false, nullptr, std::nullopt},
        {"environment not UTF-8", std::nullopt, false, "\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The environment belongs to the process and outlives a loop pass, so each row either sets
        // or removes the variable. Without the removal, "nothing at all" would still see the value
        // of an earlier row.
        if (c.env)
            ::setenv("FOOTBALL_DATA_TOKEN", c.env, 1);
        else
            ::unsetenv("FOOTBALL_DATA_TOKEN");
        const auto reader = [&](AppState&, const std::string& key) -> std::optional<std::string> {
            EXPECT_EQ(key, "football_data_token");
            // A failing read must not escape from the resolver. The row expects "env", so the
            // error is handled like a missing setting.
            if (c.read_fails)
                throw AppError::database("disk I/O error");
            return c.configured;
        };
        EXPECT_EQ(resolve_football_data_token(state(), reader), c.expected);
    }
}

// Leaves out the reader argument, so the lookup goes through the real configuration store. The
// setting wins over the environment while it exists, and deleting it brings the environment value
// back.
TEST_F(ScoreTest, ReadsTheTokenThroughTheConfigurationStore)
{
    testing::TempDir dir;
    auto secrets = std::make_shared<MemorySecretStore>();
    // A state of its own, with a fresh database file and secrets held in memory, keeps this token
    // out of the fixture's state.
    AppState app_state(open_app_database(dir.path() / "app.db"), secrets);
    ::setenv("FOOTBALL_DATA_TOKEN", "from-env", 1);
    // The blanks around the value show that trimming also applies to what comes back from the
    // store.
    set_config_value(app_state, "football_data_token", "  from-setting ");
    EXPECT_EQ(resolve_football_data_token(app_state), "from-setting");
    delete_config_value(app_state, "football_data_token");
    EXPECT_EQ(resolve_football_data_token(app_state), "from-env");
}

TEST_F(ScoreTest, SendsTheTokenAndCountsAChangedMatchOnce)
{
    db.add_match(MatchRow::at(1, "2026-06-11T19:00:00Z", "MEX", "RSA").in_group("A").scored(std::nullopt, std::nullopt));
    db.add_match(MatchRow::at(2, "2026-06-12T02:00:00Z", "KOR", "CZE").in_group("A"));
    // Two entries for the same stored match: the later one is what the row ends up holding.
    stand_in.script(kFootballDataPath, reply(200, R"({"resultSet":{"count":3},"matches":[
        {"utcDate":"2026-06-11T19:00:00Z","status":"IN_PLAY","homeTeam":{"tla":"MEX"},"awayTeam":{"name":"South Africa"},
         "score":{"fullTime":{"home":1,"away":0}}},
        {"utcDate":"2026-06-11T23:30:00Z","status":"PAUSED","homeTeam":{"tla":"MEX"},"awayTeam":{"tla":"RSA"},
         "score":{"fullTime":{"home":2,"away":0}}},
        {"utcDate":"2026-06-12T02:00:00Z","status":"TIMED","homeTeam":{"tla":"kor "},"awayTeam":{"tla":"CZE"},
         "score":{"fullTime":{"home":null,"away":null}}}]})"));

    // Three entries give a count of 1. The first two both pair with match 1, the second despite
    // its 23:30 kickoff because the UTC date is the same, and leave it at 2:0. The third brings no
    // scores and a status that means scheduled, so it adds nothing.
    EXPECT_EQ(refresh_from_football_data(state(), std::string("fd-token"), 500ms), 1u);
    const Match opener = stored(1);
    // The last entry for this match says PAUSED, so a break in play still counts as live.
    EXPECT_EQ(opener.status, MatchStatus::Live);
    EXPECT_EQ(opener.home_score, 2);
    EXPECT_EQ(opener.away_score, 0);
    EXPECT_EQ(opener.venue, "");
    const auto requests = stand_in.requests();
    // One refresh sends one request, however many matches the answer lists.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, kFootballDataPath);
    EXPECT_EQ(requests[0].headers.find("X-Auth-Token")->second, "fd-token");

    // The same list again changes nothing, so nothing is counted.
    EXPECT_EQ(refresh_from_football_data(state(), std::string("fd-token"), 500ms), 0u);
    EXPECT_EQ(refresh_from_football_data(state(), std::nullopt, 500ms), 0u);
    // The two calls with a token account for both requests. The call with std::nullopt returned 0
    // before sending anything.
    EXPECT_EQ(football_data_requests(), 2u);  // no token, no request
}

// Runs compute_fd_changes on matches held in memory, with no database or request, so a case
// isolates the pairing and comparison from loading and writing.
TEST_F(ScoreTest, PairsByUtcDateAndTeamsInOrder)
{
    const auto stored_row = [](std::int64_t id, const char* kickoff, const char* home, const char* away,
                               MatchStatus status, std::optional<std::int64_t> h, std::optional<std::int64_t> a) {
        Match match;
        match.id = id;
        match.utc_kickoff = kickoff;
        match.home = home;
        match.away = away;
        match.status = status;
        match.home_score = h;
        match.away_score = a;
        return match;
    };
    // The ids equal the position plus one, and the kickoff check in the loop below indexes by
    // that, so keep them in step when adding rows. Row 5 has a kickoff that cannot be parsed and
    // stays in the list for every case, which shows that such a row does not disturb the others.
    const std::vector<Match> stored_matches = {
        stored_row(1, "2026-06-12T18:00:00Z", "ARG", "ALG", MatchStatus::Scheduled, std::nullopt, std::nullopt),
        stored_row(2, "2026-06-11T23:00:00Z", "ESP", "CPV", MatchStatus::Scheduled, std::nullopt, std::nullopt),
        stored_row(3, "2026-06-13T18:00:00Z", "FRA", "SEN", MatchStatus::Finished, 2, 1),
        stored_row(4, "2026-06-14T18:00:00Z", "RURITANIA", "NOR", MatchStatus::Scheduled, std::nullopt, std::nullopt),
        stored_row(5, "soon", "ENG", "CRO", MatchStatus::Scheduled, std::nullopt, std::nullopt),
        stored_row(6, "2026-06-15T18:00:00Z", "CIV", "ECU", MatchStatus::Scheduled, std::nullopt, std::nullopt),
    };
    struct Case {
        const char* name;
        const char* fd_match;
        std::optional<std::int64_t> changed_id;  // nothing: no change
        // These defaults describe a scheduled match without scores. A case that expects cleared
        // scores can therefore stop after the status, as the postponed one does.
        MatchStatus status = MatchStatus::Scheduled;
        std::optional<std::int64_t> home = std::nullopt;
        std::optional<std::int64_t> away = std::nullopt;
    };
    // Pairing needs the same UTC date and the same teams on the same sides. 01:00 and 18:00 on 12
    // June pair although 17 hours apart, while 23:00 on 11 June and 01:00 on 12 June do not,
    // although two hours apart. Scores are taken over even when null, so 2:1 can become empty, but
    // a missing status keeps the stored one.
    const Case cases[] = {
        {"same UTC date, other hour", R"({"utcDate":"2026-06-12T01:00:00Z","status":"IN_PLAY","homeTeam":{"tla":"ARG"},
            "awayTeam":{"tla":"ALG"},"score":{"fullTime":{"home":1,"away":0}}})", 1, MatchStatus::Live, 1, 0},
        {"day before in UTC", R"({"utcDate":"2026-06-12T01:00:00Z","status":"IN_PLAY","homeTeam":{"tla":"ESP"},
            "awayTeam":{"tla":"CPV"}})", std::nullopt},
        {"home and away swapped", R"({"utcDate":"2026-06-12T18:00:00Z","status":"IN_PLAY","homeTeam":{"tla":"ALG"},
            "awayTeam":{"tla":"ARG"}})", std::nullopt},
        {"same values", R"({"utcDate":"2026-06-13T18:00:00Z","status":"FINISHED","homeTeam":{"tla":"FRA"},
            "awayTeam":{"tla":"SEN"},"score":{"fullTime":{"home":2,"away":1}}})", std::nullopt},
        {"null scores clear stored ones", R"({"utcDate":"2026-06-13T18:00:00Z","status":"POSTPONED",
            "homeTeam":{"tla":"FRA"},"awayTeam":{"tla":"SEN"},"score":{"fullTime":{"home":null,"away":null}}})", 3,
         MatchStatus::Postponed},
        {"status missing keeps the stored one", R"({"utcDate":"2026-06-13T18:00:00Z","homeTeam":{"tla":"FRA"},
            "awayTeam":{"tla":"SEN"},"score":{"fullTime":{"home":3,"away":1}}})", 3, MatchStatus::Finished, 3, 1},
        {"unresolved name pairs upper-cased", R"({"utcDate":"2026-06-14T18:00:00Z","status":"LIVE",
            "homeTeam":{"name":" Ruritania"},"awayTeam":{"tla":"NOR"}})", 4, MatchStatus::Live},
        {"name resolved through an alias", R"({"utcDate":"2026-06-15T18:00:00Z","status":"FT",
            "homeTeam":{"tla":" ","name":"Cote d'Ivoire"},"awayTeam":{"name":"Ecuador"},
            "score":{"fullTime":{"home":0,"away":0}}})", 6, MatchStatus::Finished, 0, 0},
        {"teams not yet known", R"({"utcDate":"2026-06-12T18:00:00Z","status":"TIMED",
            "homeTeam":{"id":null,"name":null,"tla":null},"awayTeam":{"tla":"ALG"}})", std::nullopt},
        {"team missing", R"({"utcDate":"2026-06-12T18:00:00Z","status":"IN_PLAY","homeTeam":{"tla":"ARG"}})",
         std::nullopt},
        {"date unreadable", R"({"utcDate":"12 June","status":"IN_PLAY","homeTeam":{"tla":"ARG"},
            "awayTeam":{"tla":"ALG"}})", std::nullopt},
        {"scheduled word, no scores", R"({"utcDate":"2026-06-12T18:00:00Z","status":"TIMED","homeTeam":{"tla":"ARG"},
            "awayTeam":{"tla":"ALG"}})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wraps the single entry in a full document, so it passes through the real parser before
        // it is compared.
        const auto changes = compute_fd_changes(stored_matches, parse_football_data(std::string("{\"matches\":[") +
                                                                                    c.fd_match + "]}"));
        if (!c.changed_id) {
            EXPECT_TRUE(changes.empty());
            continue;
        }
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].id, *c.changed_id);
        EXPECT_EQ(changes[0].status, c.status);
        EXPECT_EQ(changes[0].home_score, c.home);
        EXPECT_EQ(changes[0].away_score, c.away);
        // A change keeps the stored kickoff, not the one received: the first case arrives with
        // 01:00 and must still carry 18:00.
        EXPECT_EQ(changes[0].utc_kickoff, stored_matches[*c.changed_id - 1].utc_kickoff);
    }

    // Two entries for one stored match: the later one decides, here that nothing changed.
    const auto twice = compute_fd_changes(stored_matches, parse_football_data(R"({"matches":[
        {"utcDate":"2026-06-13T18:00:00Z","status":"IN_PLAY","homeTeam":{"tla":"FRA"},"awayTeam":{"tla":"SEN"},
         "score":{"fullTime":{"home":0,"away":0}}},
        {"utcDate":"2026-06-13T20:00:00Z","status":"FINISHED","homeTeam":{"tla":"FRA"},"awayTeam":{"tla":"SEN"},
         "score":{"fullTime":{"home":2,"away":1}}}]})"));
    // Taken alone, the first entry would turn the finished 2:1 into a live 0:0. The second
    // restores 2:1 and FINISHED, so the comparison with the stored row has to follow the last
    // entry for a match.
    EXPECT_TRUE(twice.empty());
}

// The clock is passed in, so the edges of the window can be tested to the second. The answer lists
// no matches, which keeps the return value at 0 and leaves the request count to show whether the
// window was open.
TEST_F(ScoreTest, RefreshesOnlyInsideAMatchWindow)
{
    db.add_match(MatchRow::at(1, "2026-06-11T19:00:00Z", "MEX", "RSA"));
    db.add_match(MatchRow::at(2, "2026-06-11 18:00", "CAN", "SUI"));  // does not parse: no window
    stand_in.script(kFootballDataPath, reply(200, R"({"matches":[]})"));
    ::setenv("FOOTBALL_DATA_TOKEN", "fd-token", 1);
    struct Case {
        const char* now;
        std::size_t requests;
    };
    // For a 19:00 kickoff the window runs from 30 minutes before to 135 minutes after, 18:30:00 to
    // 21:15:00, with both ends included. 17:45 is there for the second row: had its 18:00 been
    // read as a kickoff, that window would have opened at 17:30.
    const Case cases[] = {
        {"2026-06-11T18:29:59Z", 0}, {"2026-06-11T18:30:00Z", 1}, {"2026-06-11T21:15:00Z", 1},
        {"2026-06-11T21:15:01Z", 0}, {"2026-06-11T17:45:00Z", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        const std::size_t before = football_data_requests();
        EXPECT_EQ(refresh_scores(state(), at(c.now), 500ms), 0u);
        EXPECT_EQ(football_data_requests() - before, c.requests);
    }
    ::unsetenv("FOOTBALL_DATA_TOKEN");
    const std::size_t before = football_data_requests();
    // 19:00 lies inside the window, so the missing token is what prevents the request here.
    EXPECT_EQ(refresh_scores(state(), at("2026-06-11T19:00:00Z"), 500ms), 0u);
    // The backfill also needs a token and returns 0 without one instead of throwing.
    EXPECT_EQ(backfill_scores(state(), 500ms), 0u);
    EXPECT_EQ(football_data_requests(), before);
}

// A final that goes to extra time and penalties runs to about 170 minutes: a match stored live
// keeps its window open up to 200 minutes after kickoff; any other closes at 135.
TEST_F(ScoreTest, ALiveMatchIsRefreshedUpTo200MinutesAfterKickoff)
{
    ::setenv("FOOTBALL_DATA_TOKEN", "fd-token", 1);
    stand_in.script(kFootballDataPath, reply(200, R"({"matches":[]})"));
    struct Case {
        const char* status;
        const char* now;
        std::size_t requests;
    };
    // Kickoff is 19:00, so 135 minutes end at 21:15:00 and 200 minutes at 22:20:00, both still
    // inside. At 21:30 the same match is refreshed when stored as LIVE but not as SCHEDULED,
    // POSTPONED or FINISHED.
    const Case cases[] = {
        {"LIVE", "2026-07-19T21:15:00Z", 1},     {"LIVE", "2026-07-19T21:30:00Z", 1},
        {"LIVE", "2026-07-19T22:20:00Z", 1},     {"LIVE", "2026-07-19T22:20:01Z", 0},
        {"LIVE", "2026-07-19T22:21:00Z", 0},     {"SCHEDULED", "2026-07-19T21:30:00Z", 0},
        {"POSTPONED", "2026-07-19T21:30:00Z", 0}, {"FINISHED", "2026-07-19T21:15:00Z", 1},
        {"FINISHED", "2026-07-19T21:15:01Z", 0}, {"FINISHED", "2026-07-19T21:30:00Z", 0},
    };
    db.add_match(MatchRow::at(104, "2026-07-19T19:00:00Z", "ESP", "ARG").in_stage("final"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " at " + c.now);
        // The window depends on the stored status, so it has to be written before the refresh.
        // There is one match in the table, hence no WHERE clause.
        db.exec(std::string("UPDATE matches SET status = '") + c.status + "'");
        const std::size_t before = football_data_requests();
        refresh_scores(state(), at(c.now), 500ms);
        EXPECT_EQ(football_data_requests() - before, c.requests);
    }

    // Still live at +150: the refresh stores the result, and the window then closes behind it.
    db.exec("UPDATE matches SET status = 'LIVE', home_score = 0, away_score = 0");
    // The duration field says extra time, yet the result is still read from fullTime, here 1:0.
    stand_in.script(kFootballDataPath, reply(200, R"({"matches":[{"utcDate":"2026-07-19T19:00:00Z",
        "status":"FINISHED","homeTeam":{"tla":"ESP"},"awayTeam":{"tla":"ARG"},
        "score":{"duration":"EXTRA_TIME","fullTime":{"home":1,"away":0}}}]})"));
    // 21:30 is 150 minutes after kickoff, past the ordinary 135, so this request goes out because
    // the row is still LIVE.
    EXPECT_EQ(refresh_scores(state(), at("2026-07-19T21:30:00Z"), 500ms), 1u);
    EXPECT_EQ(stored(104).status, MatchStatus::Finished);
    EXPECT_EQ(stored(104).home_score, 1);
    const std::size_t before = football_data_requests();
    // Thirty seconds later the row is FINISHED, the limit is 135 minutes again, and no request
    // follows.
    EXPECT_EQ(refresh_scores(state(), at("2026-07-19T21:30:30Z"), 500ms), 0u);
    EXPECT_EQ(football_data_requests(), before);
}

// Every failure must surface as an AppError with a fitting text, keep the token out of that text
// and leave the stored match as it was.
TEST_F(ScoreTest, FailuresWriteNothingAndSayWhy)
{
    // The stored result is a finished 2:1, while the scripted body says live and 0:0. If a failed
    // refresh wrote anything from that body, the checks at the end of the loop would show it.
    db.add_match(MatchRow::at(1, "2026-06-11T19:00:00Z", "MEX", "RSA").scored(2, 1).with_status("FINISHED"));
    const std::string live = R"({"matches":[{"utcDate":"2026-06-11T19:00:00Z","status":"IN_PLAY",
        "homeTeam":{"tla":"MEX"},"awayTeam":{"tla":"RSA"},"score":{"fullTime":{"home":0,"away":0}}}]})";
    testing::ScriptedAnswer slow_head = reply(200, live);
    // 700 ms is well beyond the 200 ms limit used below. Here nothing arrives in time, so the
    // request itself fails.
    slow_head.delay = 700ms;
    testing::ScriptedAnswer stalled = reply(200, live);
    // This delay falls inside the body: the head with status 200 has arrived, the JSON is cut
    // short, and the error is therefore the parser's.
    stalled.stall = 700ms;
    testing::ScriptedAnswer redirect = reply(302, "");
    redirect.headers = {{"Location", "/elsewhere"}};
    // The redirect target holds a usable answer, so a client that followed it would succeed and
    // the case would fail for want of an error.
    stand_in.script("/elsewhere", reply(200, live));

    struct Case {
        const char* name;
        testing::ScriptedAnswer answer;
        std::string token;
        std::string message;  // the whole text, or its start when it ends in ": "
        std::size_t requests;
    };
    const std::string refused = "拉取 football-data 失败: token 含有控制字符或换行，已拒绝发送";
    // An answer other than 200 is reported with its status, even a redirect. A token with control
    // characters is refused before anything is sent, hence 0 requests: a line break would end the
    // header and let the rest of the token pass as another header.
    const Case cases[] = {
        {"forbidden", reply(403, R"({"message":"token"})"), "fd-secret-93", "football-data 返回 403 Forbidden（token 无效或限流？）", 1},
        {"rate limited", reply(429, ""), "fd-secret-93", "football-data 返回 429 Too Many Requests（token 无效或限流？）", 1},
        {"redirect not followed", redirect, "fd-secret-93", "football-data 返回 302 Found（token 无效或限流？）", 1},
        {"time-out before the head", slow_head, "fd-secret-93", "拉取 football-data 失败: ", 1},
        {"time-out inside the body", stalled, "fd-secret-93", "解析 football-data JSON 失败: ", 1},
        {"not JSON", reply(200, "{\"matches\":[}"), "fd-secret-93", "解析 football-data JSON 失败: ", 1},
        {"token with a line break", reply(200, live), "tok\r\nX-Evil: 1", refused, 0},
        {"token with a trailing newline", reply(200, live), "tok\n", refused, 0},
        {"token with a control character", reply(200, live), std::string("to\x01k"), refused, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stand_in.script(kFootballDataPath, c.answer);
        // Counts requests to any path, so a second one to the redirect target would show up here
        // too.
        const std::size_t before = stand_in.requests().size();
        try {
            refresh_from_football_data(state(), c.token, 200ms);
            ADD_FAILURE() << "no error";
        } catch (const AppError& error) {
            EXPECT_EQ(error.code(), std::string("INTERNAL"));
            // Texts ending in ": " continue with a detail from the client or the parser that is
            // not fixed, so the start alone is compared. rfind with position 0 can match nowhere
            // but at the beginning.
            if (c.message.ends_with(": "))
                EXPECT_EQ(error.message().rfind(c.message, 0), 0u) << error.message();
            else
                EXPECT_EQ(error.message(), c.message);
            // The message reaches the caller, so the token must not appear in it, not even when
            // the token is what was refused.
            EXPECT_EQ(error.message().find(c.token), std::string::npos);
        }
        EXPECT_EQ(stand_in.requests().size() - before, c.requests);
        const Match unchanged = stored(1);
        EXPECT_EQ(unchanged.status, MatchStatus::Finished);
        EXPECT_EQ(unchanged.home_score, 2);
    }
    for (const auto& request : stand_in.requests())
        EXPECT_NE(request.path, "/elsewhere");
}

// Goes through the dispatcher with the registered commands, which shows how counts and errors from
// the score functions look to a caller.
TEST_F(ScoreTest, CommandsAnswerWithTheCountOrTheError)
{
    db.add_match(MatchRow::at(1, "2030-06-11T19:00:00Z", "MEX", "RSA"));
    ::setenv("FOOTBALL_DATA_TOKEN", "fd-token", 1);
    Dispatcher dispatcher(db.app());
    register_all_commands(dispatcher);

    stand_in.script(kFootballDataPath, reply(403, ""));
    // The match is years from its kickoff, yet the backfill sends its request: unlike
    // refresh_scores it does not look at match windows.
    auto answers = testing::call(dispatcher, "backfill_scores", "{}");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, testing::Answer::Kind::Error);
    // Compares the whole text, so the key order and the absence of further fields are checked as
    // well.
    EXPECT_EQ(answers[0].json.dump(),
              R"({"code":"INTERNAL","message":"football-data 返回 403 Forbidden（token 无效或限流？）"})");

    stand_in.script(kFootballDataPath, reply(200, R"({"matches":[{"utcDate":"2030-06-11T19:00:00Z","status":"LIVE",
        "homeTeam":{"tla":"MEX"},"awayTeam":{"tla":"RSA"}}]})"));
    answers = testing::call(dispatcher, "backfill_scores", "{}");
    ASSERT_EQ(answers.size(), 1u);
    // The stored match goes from scheduled to live, one change, and the answer is the bare number.
    EXPECT_EQ(answers[0].json, 1);

    const std::size_t before = football_data_requests();
    answers = testing::call(dispatcher, "refresh_scores", "{}");  // 2030 is far from now: no window
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].json, 0);
    EXPECT_EQ(football_data_requests(), before);
}

} // namespace
} // namespace terrace
