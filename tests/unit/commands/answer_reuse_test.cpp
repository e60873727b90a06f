// The read commands answered again from the answer cache: the same bytes as a fresh read, and
// never a stale answer after any writer of the tables they read. Real app.db, the import and the
// score refresh against a loopback stand-in.

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "commands/analysis.h"
#include "commands/dispatcher.h"
#include "commands/schedule.h"
#include "fixture_file.h"
#include "lock_holder.h"
#include "match/bracket.h"
#include "match/favorites.h"
#include "match/schedule_import.h"
#include "match/schedule_query.h"
#include "match/score.h"
#include "match/standings.h"
#include "match/teams.h"
#include "match_data_env.h"
#include "predict/analysis.h"
#include "predict/predictions.h"

namespace terrace {
namespace {

using namespace std::chrono_literals;
using testing::kFootballDataPath;
using testing::kSource1Path;
using testing::LockHolder;
using testing::MatchRow;
using testing::read_fixture;
using testing::reply;

// Keeps the answer's wire text, whichever way the dispatcher hands it over.
class WireResponder : public Responder {
public:
    // The responder writes into the caller's string, which must outlive the invocation that owns
    // the responder.
    explicit WireResponder(std::string& out) : m_out(out) {}
    // A computed value is serialized here while resolve_wire takes ready text untouched, so a
    // fresh and a kept answer can be compared byte for byte.
    void resolve(const nlohmann::ordered_json& value) override { m_out = to_wire_text(value); }
    void resolve_wire(std::string value_text) override { m_out = std::move(value_text); }
    // The "error " and "text " prefixes keep a refusal from ever comparing equal to a value with
    // the same wording.
    void reject_error(const nlohmann::ordered_json& error) override { m_out = "error " + to_wire_text(error); }
    void reject_text(const std::string& text) override { m_out = "text " + text; }

private:
    std::string& m_out;
};

// Gives each test one unplayed group match and two ways to read it: answer() goes through the
// dispatcher, where a kept answer may be given, and fresh() goes straight to the query functions.
// A stale answer shows up as a difference between the two.
class AnswerReuseTest : public testing::MatchDataTest {
protected:
    void SetUp() override
    {
        // This override hides the base SetUp, so the base one has to be called by hand, before its
        // db is used below.
        MatchDataTest::SetUp();
        register_schedule_commands(dispatcher);
        // Picks are open until the first kickoff, 11 June 18:00 UTC.
        register_analysis_commands(dispatcher, [] {
            // Ten days before the only kickoff, so save_prediction is accepted as one of the
            // writers.
            return std::chrono::sys_days{std::chrono::year{2026} / 6 / 1} + std::chrono::hours{12};
        });
        db.add_team("MEX", "A", "墨西哥", "Mexico");
        db.add_team("RSA", "A", "南非", "South Africa");
        db.add_match(MatchRow::at(1, "2026-06-11T18:00:00Z", "MEX", "RSA").in_group("A"));
    }

    // Reads out as soon as invoke_handler returns, so it relies on the handler answering before
    // then. out is declared ahead of the invocation and therefore outlives the responder that
    // refers to it.
    std::string answer(const std::string& command, const std::string& args = "{}")
    {
        std::string out;
        Invocation invocation{command, nlohmann::json::parse(args), "main", std::make_unique<WireResponder>(out)};
        EXPECT_TRUE(dispatcher.invoke_handler(invocation));
        return out;
    }

    // The arguments each kept read is called with.
    static std::string args_of(const std::string& command)
    {
        // Match 1 is also the id that fresh() analyses; the two must stay the same or the
        // comparison would be between different matches.
        return command == "get_match_analysis" ? R"({"matchId":1})" : "{}";
    }

    // What each cached read answers when computed afresh from the tables.
    std::string fresh(const std::string& command)
    {
        // Calls the query functions on the database directly, so nothing here reads or fills the
        // kept answers. A command without an entry makes at() throw, so a read added to the test
        // lists needs one here too.
        Database& d = db.db();
        const std::map<std::string, std::function<nlohmann::ordered_json()>> reads = {
            {"get_schedule", [&] { return to_json(query_schedule(d, ScheduleFilter{})); }},
            {"get_teams", [&] { return to_json(load_teams(d)); }},
            {"get_standings", [&] { return to_json(build_standings(d)); }},
            {"get_bracket", [&] { return to_json(build_bracket(d)); }},
            {"get_favorites", [&] { return nlohmann::ordered_json(list_favorites(d)); }},
            {"get_predictions", [&] { return to_json(load_graded_predictions(d)); }},
            {"get_prediction_stats", [&] { return to_json(prediction_stats(load_graded_predictions(d))); }},
            {"get_match_analysis", [&] { return to_json(build_match_analysis(d, 1)); }},
            {"get_ai_track_record", [&] { return to_json(get_ai_track_record(d)); }},
            {"get_pick_hints", [&] { return to_json(get_pick_hints(d)); }},
        };
        return to_wire_text(reads.at(command)());
    }

    Dispatcher dispatcher{db.app()};
};

TEST_F(AnswerReuseTest, EveryWriterRetiresTheKeptAnswersOfWhatItChanged)
{
    struct Case {
        const char* writer;
        std::function<void()> write;
        // A lower bound: other reads may change as well, and they are still compared with a fresh
        // read.
        std::vector<const char*> changed;   // the reads whose answer this write must change
    };
    const std::vector<const char*> reads = {"get_schedule",       "get_teams",           "get_standings",
                                            "get_bracket",        "get_favorites",       "get_predictions",
                                            "get_prediction_stats", "get_match_analysis", "get_ai_track_record",
                                            "get_pick_hints"};
    // The score refresh reporting match 1 (Mexico - South Africa) with this status and score.
    const auto refresh_scores = [&](const char* status, int home, int away) {
        // The kickoff and both team codes repeat those of match 1, so that the refresh finds it.
        const nlohmann::json match = {{"utcDate", "2026-06-11T18:00:00Z"},
                                      {"status", status},
                                      {"homeTeam", {{"tla", "MEX"}}},
                                      {"awayTeam", {{"tla", "RSA"}}},
                                      {"score", {{"fullTime", {{"home", home}, {"away", away}}}}}};
        // The reply has to be scripted before the refresh asks for it.
        stand_in.script(kFootballDataPath, reply(200, nlohmann::json{{"matches", {match}}}.dump()));
        // Exactly one match must be counted as updated. A failed ASSERT leaves only this lambda,
        // so the case goes on to its comparisons.
        ASSERT_EQ(refresh_from_football_data(db.app().state(), std::string("token"), 2s), 1u);
    };
    // The cases run in order on one database and build on each other. The DRAW saved first is
    // graded wrong by the later 2-1 full time, which is why that refresh must change the
    // predictions and their stats. The 0-3 in play is not listed as changing them. remove_favorite
    // answers true only because add_favorite ran before it, and "mex" removed as "MEX" shows that
    // case does not matter.
    const Case cases[] = {
        {"save_prediction",
         [&] { EXPECT_EQ(answer("save_prediction", R"({"matchId":1,"pick":"DRAW"})"), "null"); },
         {"get_predictions", "get_prediction_stats"}},
        {"schedule import",
         [&] {
             stand_in.script(kSource1Path, reply(200, read_fixture("worldcup-2026.json")));
             load_schedule(db.app(), 5s);
         },
         {"get_schedule", "get_teams", "get_standings", "get_bracket", "get_pick_hints"}},
        {"score refresh", [&] { refresh_scores("IN_PLAY", 0, 3); }, {"get_schedule", "get_standings"}},
        {"score refresh, full time",
         [&] { refresh_scores("FINISHED", 2, 1); },
         {"get_schedule", "get_standings", "get_predictions", "get_prediction_stats", "get_match_analysis",
          "get_ai_track_record", "get_pick_hints"}},
        {"add_favorite", [&] { EXPECT_EQ(answer("add_favorite", R"({"code":"mex"})"), "null"); }, {"get_favorites"}},
        {"remove_favorite", [&] { EXPECT_EQ(answer("remove_favorite", R"({"code":"MEX"})"), "true"); },
         {"get_favorites"}},
        {"upsert_teams",
         [&] { upsert_teams(db.db(), {Team{"MEX", "墨西哥队", "Mexico", "A"}}); },
         {"get_teams"}},
        {"another connection",
         [&] {
             // A second connection to the same file writes past the application's own Database
             // object, so a kept answer judged only by what went through that object would stay in
             // use and be stale here.
             auto other = Connection::open((db.dir() / "app.db").string());
             other.exec("UPDATE matches SET venue = 'Estadio Azteca' WHERE id = 1");
             other.exec("INSERT INTO favorites (team_code) VALUES ('KOR')");
         },
         {"get_schedule", "get_favorites"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        std::map<std::string, std::string> before;
        // Each read is asked twice before the write, so an answer can already be kept when the
        // write comes. The first must match the tables, the second must repeat it exactly.
        for (const char* read : reads) {
            before[read] = answer(read, args_of(read));
            ASSERT_EQ(before[read], fresh(read)) << read;
            ASSERT_EQ(answer(read, args_of(read)), before[read]) << read;   // answered again, byte for byte
        }
        c.write();
        // Every read is compared with the tables after the write, listed as changed or not.
        for (const char* read : reads) {
            SCOPED_TRACE(read);
            const std::string after = answer(read, args_of(read));
            EXPECT_EQ(after, fresh(read));
            // The string_view makes find compare text; two const char* would be compared by
            // address. The EXPECT_NE guards the case itself: if the write changed nothing, a stale
            // answer would equal a fresh one and prove nothing.
            if (std::find(c.changed.begin(), c.changed.end(), std::string_view(read)) != c.changed.end()) {
                EXPECT_NE(after, before[read]);
            }
        }
    }
}

TEST_F(AnswerReuseTest, EachArgumentTextIsKeptApartAndRefusalsAreNotKept)
{
    // Three argument texts for one command, then the first and third asked again. If the arguments
    // were not part of what a kept answer is found by, the filter for BRA would be given the full
    // list.
    const std::string all = answer("get_schedule");
    const std::string mexico = answer("get_schedule", R"({"filter":{"team":"mex"}})");
    const std::string nobody = answer("get_schedule", R"({"filter":{"team":"BRA"}})");
    EXPECT_NE(all, nobody);
    EXPECT_EQ(mexico, all);   // the only match is Mexico's
    EXPECT_EQ(nobody, "[]");
    EXPECT_EQ(answer("get_schedule"), all);
    EXPECT_EQ(answer("get_schedule", R"({"filter":{"team":"BRA"}})"), "[]");
    // Argument text that is not UTF-8 cannot name a kept answer; the call is still answered.
    for (int i = 0; i < 2; ++i) {
        std::string out;
        // The arguments are built as a JSON value because parsing this text would reject the byte
        // 0xff. The call is made twice so that the second would meet anything the first had left
        // behind.
        Invocation invocation{"get_schedule", {{"filter", {{"team", "M\xff"}}}}, "main",
                              std::make_unique<WireResponder>(out)};
        ASSERT_TRUE(dispatcher.invoke_handler(invocation));
        EXPECT_EQ(out, "[]");
    }
    // Asked twice for the same reason. A refusal given back as a kept value would arrive through
    // resolve_wire, without the "text " prefix.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(answer("get_schedule", R"({"filter":{"team":7}})"),
                  "text invalid args `filter` for command `get_schedule`: invalid type: integer `7`, expected a "
                  "string");
    }
}

TEST_F(AnswerReuseTest, ARolledBackWriteLeavesTheAnswerRight)
{
    const std::string before = answer("get_schedule");
    // The exception leaves the transaction, which undoes the update, and then leaves with(). Being
    // an AppError, it does not leave the lock poisoned: the next read still gets its value.
    EXPECT_THROW(db.db().with([](Connection& connection) {
        connection.transaction([&] {
            connection.exec("UPDATE matches SET venue = 'never kept' WHERE id = 1");
            throw AppError::custom("abandoned");
        });
    }),
                 AppError);
    // Whether this answer was kept or read again is left open; only its text matters, and it must
    // not contain the venue that was rolled back.
    EXPECT_EQ(answer("get_schedule"), before);
    EXPECT_EQ(before, fresh("get_schedule"));
}

// While a worker holds the lock in the middle of a write, every kept answer that was current
// when it took the lock is given at once (the read takes effect before the write); once it lets
// go, each read sees the write.
TEST_F(AnswerReuseTest, KeptAnswersAreGivenAtOnceWhileAWriterHoldsTheLock)
{
    const std::vector<const char*> reads = {"get_schedule",  "get_teams",       "get_standings",
                                            "get_bracket",   "get_favorites",   "get_predictions",
                                            "get_prediction_stats", "get_match_analysis", "get_ai_track_record",
                                            "get_pick_hints"};
    std::map<std::string, std::string> before;
    // Fills the cache: without this round the reads below would have no kept answer and would need
    // the lock.
    for (const char* read : reads)
        before[read] = answer(read, args_of(read));

    std::map<std::string, std::string> during;
    {
        // The inner block ends the holder's life before the reads that follow, which need the lock
        // for a fresh answer.
        LockHolder holder(db.db(), [](Connection& c) {
            c.transaction([&] {
                // Together the three statements reach the match, favorite and prediction reads, so
                // nearly every read has a new answer once the holder lets go.
                c.exec("UPDATE matches SET home_score = 2, away_score = 1, status = 'FINISHED' WHERE id = 1");
                c.exec("INSERT INTO favorites (team_code) VALUES ('KOR')");
                c.exec("INSERT INTO predictions (match_id, pick, created_at) VALUES (1, 'DRAW', datetime('now'))");
            });
        });
        // All reads are made before release() is called, so none of them can have been served by
        // waiting for it.
        for (const char* read : reads)
            during[read] = answer(read, args_of(read));
        ASSERT_TRUE(holder.release()) << "a kept answer waited for the holder";
    }
    for (const char* read : reads) {
        SCOPED_TRACE(read);
        EXPECT_EQ(during[read], before[read]);
        const std::string after = answer(read, args_of(read));
        EXPECT_EQ(after, fresh(read));
        // These two are not required to differ, as the write touches no team and finishes only one
        // group match. They are still compared with a fresh read above.
        if (std::string_view(read) != "get_teams" && std::string_view(read) != "get_bracket") {
            EXPECT_NE(after, before[read]);
        }
    }
}

// A kept answer older than the last release is stale even while the lock is held: the call
// waits for the holder and reads afresh, so it sees the holder's write too.
TEST_F(AnswerReuseTest, AStaleKeptAnswerWaitsForTheHolderAndReadsAfresh)
{
    // The test tells three states apart by venue: as set up, 'Estadio Azteca' after the first
    // write, and 'Estadio BBVA' after the holder's.
    const std::string kept = answer("get_schedule");
    db.db().with([](Connection& c) { c.exec("UPDATE matches SET venue = 'Estadio Azteca' WHERE id = 1"); });
    // Taken with fresh() on purpose. Going through answer() would keep the current text, and the
    // read made during the hold could then be answered at once instead of waiting.
    const std::string between = fresh("get_schedule");
    ASSERT_NE(between, kept);

    std::string during;
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    LockHolder holder(db.db(), [](Connection& c) { c.exec("UPDATE matches SET venue = 'Estadio BBVA' WHERE id = 1"); });
    // The read is expected to block, so it needs its own thread. It finishes before the mutex is
    // taken, which leaves the main thread free to wait on the condition.
    std::thread reader([&] {
        std::string text = answer("get_schedule");
        std::lock_guard lock(mutex);
        during = std::move(text);
        done = true;
        answered.notify_all();
    });
    {
        // A correct read cannot finish before the release; the pause only gives a wrong one time
        // to answer early, which the comparison below then catches.
        std::unique_lock lock(mutex);
        // The result is ignored: answered or not, the test goes on to release, and the predicate
        // covers a notification that came before the wait began.
        answered.wait_for(lock, 200ms, [&] { return done; });
    }
    // Release has to come before join, since the reader is waiting for this lock and the join
    // would otherwise never return. After the join, during can be read without the mutex.
    holder.release();
    reader.join();
    EXPECT_EQ(during, fresh("get_schedule"));
    EXPECT_NE(during, kept);
    EXPECT_NE(during, between);
}

TEST_F(AnswerReuseTest, APoisonedLockIsNeverAnsweredFromAKeptAnswer)
{
    // Read twice so that an answer is kept and known to be given again before the lock is
    // poisoned.
    const std::string kept = answer("get_schedule");
    ASSERT_EQ(answer("get_schedule"), kept);
    // Nothing is written, so the kept text still matches the tables; it must be refused because of
    // the poisoned lock alone.
    EXPECT_THROW(db.db().with([](Connection&) { throw std::runtime_error("half-way"); }), std::runtime_error);
    // The second attempt shows that the first refusal did not clear the poisoned state.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(answer("get_schedule"),
                  R"(error {"code":"INTERNAL","message":"poisoned lock: another task failed inside"})");
    }
}

} // namespace
} // namespace terrace
