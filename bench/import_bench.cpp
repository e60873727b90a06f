// The schedule import's own cost on a full 104-match document: parse, map and both write
// transactions on a real app.db. The document is fetched once from the loopback stand-in before
// timing starts; a second benchmark includes the loopback fetch for comparison.
//
// The reader alone on growing documents: the real one and nine times its size (936 matches, the
// most whole copies under the reader's limit of matches), and documents
// nested 1,000 to 100,000 deep, each beside the stock JSON parser on the same text as the
// yardstick. Time and peak heap (heap_peak_MiB) must grow no faster than the text.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <benchmark/benchmark.h>

#include "base/app_error.h"
#include "heap_peak.h"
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

// The real document with its matches repeated until it is `times` as long.
std::string grown_document(std::size_t times)
{
    const auto real = nlohmann::json::parse(fixture_document());
    nlohmann::json grown = real;
    for (std::size_t i = 1; i < times; ++i)
        for (const auto& match : real["matches"])
            grown["matches"].push_back(match);
    return grown.dump();
}

// {"matches":[ ... ]} with `depth` arrays nested inside the list.
std::string deep_document(std::size_t depth)
{
    return R"({"matches":[)" + std::string(depth, '[') + std::string(depth, ']') + "]}";
}

double smallest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
double largest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

// Runs `read` on `text` every iteration and reports the text's size and the peak heap above the
// level before the first iteration.
template <class Read>
void measure(benchmark::State& state, const std::string& text, Read read)
{
    const bench::HeapPeak heap;
    for (auto _ : state)
        read(text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["text_MiB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["heap_peak_MiB"] = static_cast<double>(heap.peak()) / (1 << 20);
}

void read_schedule(const std::string& text)
{
    const OpenfootballDoc document = parse_openfootball(text);
    benchmark::DoNotOptimize(document.matches.data());
}

// A refusal is the expected outcome; an accepted document is not.
void read_refused(const std::string& text)
{
    try {
        parse_openfootball(text);
    } catch (const AppError& error) {
        benchmark::DoNotOptimize(error.detail().data());
        return;
    }
    std::abort();
}

void stock_parse(const std::string& text)
{
    const auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(&value);
}

void BM_ReadScheduleDocument(benchmark::State& state)
{
    measure(state, grown_document(static_cast<std::size_t>(state.range(0))), read_schedule);
}
void BM_StockParseScheduleDocument(benchmark::State& state)
{
    measure(state, grown_document(static_cast<std::size_t>(state.range(0))), stock_parse);
}
void BM_ReadDeepDocument(benchmark::State& state)
{
    measure(state, deep_document(static_cast<std::size_t>(state.range(0))), read_refused);
}
void BM_StockParseDeepDocument(benchmark::State& state)
{
    measure(state, deep_document(static_cast<std::size_t>(state.range(0))), stock_parse);
}

// Each beside its yardstick, nine repetitions, median with min and max.
BENCHMARK(BM_ReadScheduleDocument)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true)->ComputeStatistics("min", smallest)->ComputeStatistics("max", largest);
BENCHMARK(BM_StockParseScheduleDocument)->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true)->ComputeStatistics("min", smallest)->ComputeStatistics("max", largest);
BENCHMARK(BM_ReadDeepDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)->ReportAggregatesOnly(true)->ComputeStatistics("min", smallest)->ComputeStatistics("max", largest);
BENCHMARK(BM_StockParseDeepDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)->ReportAggregatesOnly(true)->ComputeStatistics("min", smallest)->ComputeStatistics("max", largest);

} // namespace
} // namespace terrace
