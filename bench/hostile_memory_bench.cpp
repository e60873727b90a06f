// Resident memory of the core around a run of hostile documents from outside: the schedule with a
// million empty matches or a 10 MB team name, football-data's list with a million empty matches,
// and an AI answer of 10 MB. Each document is sent three times through the real path (import with
// a stored schedule, score refresh, AI question) against a loopback stand-in, in a child process
// of its own so that one document's leftovers cannot hide another's.
//
// Reported per document, in MiB: rss_before (after a normal import, before the first hostile
// document), rss_peak (the highest resident size during the three runs, from VmHWM after
// resetting it; -1 where the kernel does not allow the reset) and rss_settled (resident size
// after the runs). The stand-ins live in the parent; pages the child shares with it are counted
// in all three figures alike. Run: build/bench/terrace_bench --benchmark_filter=HostileDocument

#include <cstdlib>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include "ai/ai_client.h"
#include "base/app_error.h"
#include "base/logger.h"
#include "base/memory.h"
#include "fixture_file.h"
#include "temp_dir.h"
#include "http_stand_in.h"
#include "match/schedule_import.h"
#include "match/score.h"
#include "match_fixture.h"
#include "resident_memory.h"

namespace terrace {
namespace {

using namespace std::chrono_literals;

constexpr int kRuns = 3;

std::string million_empty_matches()
{
    std::string text = R"({"matches":[)";
    for (int i = 0; i < 1'000'000; ++i)
        text += i ? ",{}" : "{}";
    return text + "]}";
}

std::string long_team_name()
{
    return R"({"matches":[{"num":1,"date":"2026-06-11","team1":")" + std::string(10 << 20, 'x') +
           R"(","team2":"Mexico","group":"Group A"}]})";
}

std::string long_ai_answer()
{
    return R"({"choices":[{"message":{"content":")" + std::string(10 << 20, 'x') + R"("}}]})";
}

constexpr const char* kFootballDataPath = "/v4/competitions/WC/matches";
constexpr const char* kAiPath = "/v1/chat/completions";

testing::ScriptedAnswer ok(std::string body)
{
    testing::ScriptedAnswer answer;
    answer.body = std::move(body);
    return answer;
}

// The paths of the three schedule sources on the stand-in.
std::vector<std::string> schedule_paths(const std::string& base_url)
{
    std::vector<std::string> paths;
    for (const auto& url : schedule_source_urls())
        paths.push_back(url.substr(base_url.size()));
    return paths;
}

enum class Served { Schedule, FootballData, Ai };

struct Hostile {
    const char* name;
    Served served;
    std::function<std::string()> body;
    std::function<void(testing::MatchDatabase&, const std::string& base_url)> run;
};

void run_schedule(testing::MatchDatabase& db, const std::string&) { load_schedule(db.app(), 20s); }

void run_football_data(testing::MatchDatabase& db, const std::string&)
{
    try {
        backfill_scores(db.app().state(), 20s);
    } catch (const AppError&) {
    }
}

void run_ai(testing::MatchDatabase&, const std::string& base_url)
{
    try {
        send_ai_chat(AiProfile{"openai", base_url, "m", "k"}, "问题", 1024, 20s);
    } catch (const AppError&) {
    }
}

const Hostile kDocuments[] = {
    {"schedule_million_matches", Served::Schedule, million_empty_matches, run_schedule},
    {"schedule_10MB_team_name", Served::Schedule, long_team_name, run_schedule},
    {"football_data_million_matches", Served::FootballData, million_empty_matches, run_football_data},
    {"ai_10MB_answer", Served::Ai, long_ai_answer, run_ai},
};

std::vector<std::string> served_paths(Served served, const std::string& base_url)
{
    switch (served) {
    case Served::Schedule: return schedule_paths(base_url);
    case Served::FootballData: return {kFootballDataPath};
    case Served::Ai: return {kAiPath};
    }
    return {};
}

void point_match_data_at(const std::string& base_url)
{
    for (const char* name : {"TERRACE_DATA_URL", "TERRACE_SCHEDULE_MIRROR_URL", "TERRACE_SCHEDULE_RAW_URL",
                             "TERRACE_FOOTBALL_DATA_URL"})
        ::setenv(name, base_url.c_str(), 1);
}

void BM_HostileDocumentMemory(benchmark::State& state)
{
    const Hostile& hostile = kDocuments[state.range(0)];
    state.SetLabel(hostile.name);
    testing::HttpStandIn real;
    point_match_data_at(real.base_url());
    real.script(schedule_paths(real.base_url())[0], ok(testing::read_fixture("worldcup-2026.json")));
    testing::HttpStandIn hostile_source;
    point_match_data_at(hostile_source.base_url());
    const std::string body = hostile.body();
    for (const auto& path : served_paths(hostile.served, hostile_source.base_url()))
        hostile_source.script(path, ok(body));
    ::setenv("FOOTBALL_DATA_TOKEN", "token", 1);

    std::optional<testing::ResidentMemory> figures;
    for (auto _ : state) {
        // The child imports the real schedule, then reads the hostile document three times.
        figures = testing::resident_memory_of([&](const std::function<void()>& start) {
            map_large_buffers_apart();  // as the application does at start-up
            testing::TempDir logs;
            log::open_file(logs.path() / "terrace.log");
            testing::MatchDatabase db;
            point_match_data_at(real.base_url());
            load_schedule(db.app(), 20s);
            start();
            point_match_data_at(hostile_source.base_url());
            for (int i = 0; i < kRuns; ++i)
                hostile.run(db, hostile_source.base_url());
            log::open_file(std::nullopt);
        });
    }
    ::unsetenv("FOOTBALL_DATA_TOKEN");
    if (!figures) {
        state.SkipWithError("the measuring child did not report");
        return;
    }
    state.counters["rss_before_MiB"] = figures->before_mib;
    state.counters["rss_peak_MiB"] = figures->peak_mib.value_or(-1);
    state.counters["rss_settled_MiB"] = figures->settled_mib;
}
BENCHMARK(BM_HostileDocumentMemory)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace terrace
