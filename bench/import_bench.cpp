// The schedule import's own cost on a full 104-match document: parse, map and both write
// transactions on a real app.db. The document is fetched once from the loopback stand-in before
// timing starts; a second benchmark includes the loopback fetch for comparison.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <benchmark/benchmark.h>

#include "http_stand_in.h"
#include "match_fixture.h"
#include "net/http_client.h"
#include "match/schedule_import.h"

namespace terrace {
namespace {

std::string fixture_document()
{
    const auto path =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "worldcup-2026.json";
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr const char* kPath = "/terrace/data/worldcup-2026.json";

void BM_ImportCore(benchmark::State& state)
{
    testing::HttpStandIn stand_in;
    testing::ScriptedAnswer answer;
    answer.body = fixture_document();
    stand_in.script(kPath, answer);
    HttpRequest request;
    request.url = stand_in.base_url() + kPath;
    const HttpResponse response = http_send(request);
    if (!response.success()) {
        state.SkipWithError("the stand-in did not serve the document");
        return;
    }
    testing::MatchDatabase db;
    for (auto _ : state) {
        const OpenfootballDoc document = parse_openfootball(response.body);
        const auto teams = build_team_rows(document);
        const auto matches = build_match_records(document);
        upsert_teams(db.db(), teams);
        upsert_matches(db.db(), matches);
        benchmark::DoNotOptimize(matches.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * response.body.size()));
}
BENCHMARK(BM_ImportCore)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ImportWithLoopbackFetch(benchmark::State& state)
{
    testing::HttpStandIn stand_in;
    testing::ScriptedAnswer answer;
    answer.body = fixture_document();
    stand_in.script(kPath, answer);
    const std::vector<std::string> urls = {stand_in.base_url() + kPath};
    testing::MatchDatabase db;
    for (auto _ : state) {
        const OpenfootballDoc document = fetch_schedule(urls, kMatchDataTimeout);
        upsert_teams(db.db(), build_team_rows(document));
        upsert_matches(db.db(), build_match_records(document));
    }
}
BENCHMARK(BM_ImportWithLoopbackFetch)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
} // namespace terrace
