// Oversized documents from the match data services through the real import and refresh: each is
// refused with a text that names the limit it broke, whatever was stored stays exactly as it
// was, and the memory the refusals took goes back.

#include <functional>
#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "ai/ai_client.h"
#include "base/memory.h"
#include "fixture_file.h"
#include "match_data_env.h"
#include "resident_memory.h"
#include "match/schedule_import.h"
#include "match/score.h"
#include "match/score_document.h"

namespace terrace {
namespace {

using namespace std::chrono_literals;
using testing::kFootballDataPath;
using testing::kSource1Path;
using testing::kSource2Path;
using testing::kSource3Path;
using testing::reply;

std::string matches_of(std::size_t count, const std::string& match)
{
    std::string text = R"({"matches":[)";
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? "," : "") + match;
    return text + "]}";
}

std::string schedule_entry(const std::string& team1, const std::string& ground = "Estadio Azteca")
{
    return R"({"num":1,"date":"2026-06-11","time":"13:00 UTC-6","team1":")" + team1 +
           R"(","team2":"South Africa","group":"Group A","ground":")" + ground + R"("})";
}

std::string repeated(const std::string& piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The stand-in compresses JSON answers, so their announced length is the compressed one and the
// limit is met while the body is decoded. These two forms meet it otherwise: announced whole
// (the type keeps it from being compressed), or sent in chunks without any length.
testing::ScriptedAnswer announced(std::string body)
{
    testing::ScriptedAnswer answer = reply(200, std::move(body));
    answer.content_type = "application/octet-stream";
    return answer;
}

testing::ScriptedAnswer chunked(std::string body)
{
    testing::ScriptedAnswer answer = reply(200, std::move(body));
    answer.chunked = true;
    return answer;
}

struct Hostile {
    const char* name;
    testing::ScriptedAnswer answer;
    std::string refusal;
};

class HostileDocumentTest : public testing::MatchDataTest {
protected:
    // Every row of both tables, every column included, as one text to compare.
    static std::string stored_rows(testing::MatchDatabase& database)
    {
        return database.db().with([](Connection& connection) {
            std::string rows;
            for (const char* sql :
                 {"SELECT json_array(id, utc_kickoff, stage, group_name, home, away, home_score, away_score, status, "
                  "venue, updated_at) FROM matches ORDER BY id",
                  "SELECT json_array(code, name_zh, name_en, group_name, updated_at) FROM teams ORDER BY code"}) {
                auto statement = connection.prepare(sql);
                while (statement.step())
                    rows += statement.text(0) + "\n";
            }
            return rows;
        });
    }

    // A database holding the real schedule, imported through the stand-in.
    void import_real_schedule(testing::MatchDatabase& database)
    {
        stand_in.script(kSource1Path, reply(200, testing::read_fixture("worldcup-2026.json")));
        load_schedule(database.app(), 10s);
        ASSERT_EQ(load_matches(database.db()).size(), 104u);
    }
};

TEST_F(HostileDocumentTest, ARefusedScheduleNamesTheLimitAndChangesNothingStored)
{
    const std::string over_items = "数组元素超过 1000 个（位于 $.matches）";
    const std::string over_body = "响应体超过 4194304 字节上限";
    const Hostile cases[] = {
        {"a million empty matches (3 MB)", reply(200, matches_of(1000000, "{}")), over_items},
        {"one match more than the limit", reply(200, matches_of(kScheduleMaxItems + 1, schedule_entry("Mexico"))),
         over_items},
        {"a team name one character too long", reply(200, matches_of(1, schedule_entry(std::string(201, 'M')))),
         "文本超过 200 个字符（位于 $.matches[0].team1）"},
        {"a venue one character too long, counted in characters",
         reply(200, matches_of(1, schedule_entry("Mexico", repeated("场", kScheduleMaxTextChars + 1)))),
         "文本超过 200 个字符（位于 $.matches[0].ground）"},
        {"a team name of 10 MB", reply(200, matches_of(1, schedule_entry(std::string(10 << 20, 'M')))), over_body},
        {"a body of 5 MB announced by its length", announced(matches_of(1, schedule_entry(std::string(5 << 20, 'M')))),
         over_body},
        {"a body of 5 MB without a length", chunked(matches_of(1, schedule_entry(std::string(5 << 20, 'M')))),
         over_body},
    };
    for (const auto& c : cases) {
        for (const bool cached : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (cached ? ", with a stored schedule" : ", with nothing stored"));
            testing::MatchDatabase fresh;
            use_log(fresh.dir());
            if (cached)
                import_real_schedule(fresh);
            const std::string before = stored_rows(fresh);
            const std::size_t events_before = fresh.app().events().size();
            for (const char* path : {kSource1Path, kSource2Path, kSource3Path})
                stand_in.script(path, c.answer);

            load_schedule(fresh.app(), 20s);

            EXPECT_EQ(stored_rows(fresh), before);
            const auto seen = fresh.app().events();
            ASSERT_EQ(seen.size(), events_before + 1);
            const std::string failure = "所有赛程数据源均失败: " + url(kSource3Path) + " 解析 JSON 失败: " + c.refusal;
            if (cached) {
                EXPECT_EQ(seen.back().first, "schedule-ready");
                EXPECT_EQ(log_lines_with("openfootball 刷新失败，沿用本地缓存: " + failure).size(), 1u) << log_text();
            } else {
                EXPECT_EQ(seen.back().first, "schedule-error");
                EXPECT_EQ(seen.back().second, failure);
            }
            // Each source is tried and refused in turn.
            EXPECT_EQ(log_lines_with("赛程源失败，尝试下一个 → ").size(), 3u);
            EXPECT_EQ(log_lines_with(c.refusal).size(), 4u) << log_text();
        }
    }
}

TEST_F(HostileDocumentTest, ARefusedFootballDataAnswerNamesTheLimitAndWritesNothing)
{
    const std::string over_items = "数组元素超过 1000 个（位于 $.matches）";
    const std::string over_body = "响应体超过 8388608 字节上限";
    const std::string real_match =
        R"({"utcDate":"2026-06-11T19:00:00Z","status":"FINISHED","homeTeam":{"tla":"MEX"},"awayTeam":{"tla":"RSA"},)"
        R"("score":{"fullTime":{"home":5,"away":0}}})";
    const Hostile cases[] = {
        {"a million empty matches (3 MB)", reply(200, matches_of(1000000, "{}")), over_items},
        {"one match more than the limit", reply(200, matches_of(kFootballDataMaxItems + 1, real_match)), over_items},
        {"a text one character too long",
         reply(200, matches_of(1, R"({"status":")" + std::string(kFootballDataMaxTextChars + 1, 'F') + R"("})")),
         "文本超过 1000 个字符（位于 $.matches[0].status）"},
        {"a body of 10 MB", reply(200, matches_of(1, R"({"status":")" + std::string(10 << 20, 'F') + R"("})")),
         over_body},
        {"a body of 9 MB announced by its length",
         announced(matches_of(1, R"({"status":")" + std::string(9 << 20, 'F') + R"("})")), over_body},
        {"a body of 9 MB without a length",
         chunked(matches_of(1, R"({"status":")" + std::string(9 << 20, 'F') + R"("})")), over_body},
    };
    import_real_schedule(db);
    ::setenv("FOOTBALL_DATA_TOKEN", "fd-token", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = stored_rows(db);
        stand_in.script(kFootballDataPath, c.answer);
        try {
            backfill_scores(db.app().state(), 20s);
            ADD_FAILURE() << "accepted";
        } catch (const AppError& error) {
            EXPECT_EQ(error.message(), "解析 football-data JSON 失败: " + c.refusal);
        }
        EXPECT_EQ(stored_rows(db), before);
    }
    // The same list within the limits is read, so the refusals above are the limits' doing.
    stand_in.script(kFootballDataPath, reply(200, matches_of(kFootballDataMaxItems, real_match)));
    EXPECT_EQ(backfill_scores(db.app().state(), 20s), 1u);
}

TEST_F(HostileDocumentTest, MemoryGoesBackAfterARunOfRefusedDocuments)
{
    // The real schedule from the fixture's stand-in, then hostile documents from another one: a
    // million empty matches from every schedule source and from football-data, and an AI answer
    // of 3 MB, each three times over.
    stand_in.script(kSource1Path, reply(200, testing::read_fixture("worldcup-2026.json")));
    testing::HttpStandIn hostile;
    const std::string million = matches_of(1000000, "{}");
    for (const char* path : {kSource1Path, kSource2Path, kSource3Path, kFootballDataPath})
        hostile.script(path, reply(200, million));
    hostile.script("/v1/chat/completions",
                   reply(200, R"({"choices":[{"message":{"content":")" + std::string(3 << 20, 'x') + R"("}}]})"));
    ::setenv("FOOTBALL_DATA_TOKEN", "fd-token", 1);

    const auto memory = testing::resident_memory_of([&](const std::function<void()>& start) {
        map_large_buffers_apart();  // as the application does at start-up
        testing::MatchDatabase fresh;
        use_log(fresh.dir());
        load_schedule(fresh.app(), 20s);
        start();
        for (const char* name : {"TERRACE_DATA_URL", "TERRACE_SCHEDULE_MIRROR_URL", "TERRACE_SCHEDULE_RAW_URL",
                                 "TERRACE_FOOTBALL_DATA_URL"})
            ::setenv(name, hostile.base_url().c_str(), 1);
        // Each call on a worker of the pool, as the page's asynchronous commands run: every
        // worker has an arena of its own, where freed buffers used to stay.
        const auto refused_on_worker = [&](std::function<void()> call) {
            std::promise<bool> refused;
            fresh.app().spawn([&] {
                try {
                    call();
                    refused.set_value(false);
                } catch (const AppError&) {
                    refused.set_value(true);
                }
            });
            return refused.get_future().get();
        };
        bool all_refused = true;
        for (int run = 0; run < 3; ++run) {
            refused_on_worker([&] { load_schedule(fresh.app(), 20s); });
            all_refused = refused_on_worker([&] { backfill_scores(fresh.app().state(), 20s); }) && all_refused;
            all_refused = refused_on_worker([&] {
                send_ai_chat(AiProfile{"openai", hostile.base_url(), "m", "k"}, "q", 8, 20s);
            }) && all_refused;
        }
        if (!all_refused || load_matches(fresh.db()).size() != 104)
            ::_exit(2);  // the child cannot report a test failure itself; no figures fail the test
    });
    ASSERT_TRUE(memory) << "a hostile document was accepted, or the measuring child failed";
    // Reading the million matches used to take gigabytes and keep them. Refused at the first
    // match too many, the documents take a few MiB while they are received, and give them back:
    // some 4 MiB stay (small buffers of the workers' arenas), where without the allocator
    // setting the freed bodies kept 15 MiB at the top of the four workers' arenas.
    if (memory->peak_mib) {
        EXPECT_LT(*memory->peak_mib - memory->before_mib, 64.0)
            << "before " << memory->before_mib << " MiB, peak " << *memory->peak_mib << " MiB";
    }
    EXPECT_LT(memory->settled_mib - memory->before_mib, 10.0)
        << "before " << memory->before_mib << " MiB, settled " << memory->settled_mib << " MiB";
}

} // namespace
} // namespace terrace
