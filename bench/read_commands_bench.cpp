// The read commands' handlers on a tournament-sized database (48 teams, 104 matches), each call
// going through the dispatcher as a page call would. Run by hand: ./terrace_bench
// --benchmark_repetitions=5 and read the median rows.

#include <benchmark/benchmark.h>

#include "commands/dispatcher.h"
#include "commands/schedule.h"
#include "tournament.h"

namespace {

using terrace::bench::Tournament;

// Throws the answers away; the benchmark measures producing them, not carrying them.
class DiscardingResponder : public terrace::Responder {
public:
    void resolve(const nlohmann::ordered_json& value) override { benchmark::DoNotOptimize(value.size()); }
    void reject_error(const nlohmann::ordered_json&) override { std::abort(); }
    void reject_text(const std::string&) override { std::abort(); }
};

Tournament& tournament()
{
    static Tournament instance;
    return instance;
}

void run_command(benchmark::State& state, const char* command, const char* args)
{
    auto& t = tournament();
    const auto parsed = nlohmann::json::parse(args);
    for (auto _ : state) {
        terrace::Invocation invocation{command, parsed, "main", std::make_unique<DiscardingResponder>()};
        t.dispatcher.invoke_handler(invocation);
    }
}

BENCHMARK_CAPTURE(run_command, get_schedule, "get_schedule", "{}");
BENCHMARK_CAPTURE(run_command, get_schedule_team, "get_schedule", R"({"filter":{"team":"mex"}})");
BENCHMARK_CAPTURE(run_command, get_today_matches, "get_today_matches", "{}");
BENCHMARK_CAPTURE(run_command, get_teams, "get_teams", "{}");
BENCHMARK_CAPTURE(run_command, get_standings, "get_standings", "{}");
BENCHMARK_CAPTURE(run_command, get_bracket, "get_bracket", "{}");
BENCHMARK_CAPTURE(run_command, get_overview, "get_overview", "{}");
BENCHMARK_CAPTURE(run_command, get_favorites, "get_favorites", "{}");

} // namespace
