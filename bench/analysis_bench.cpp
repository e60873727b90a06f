// Handler time of the analysis commands on a tournament whose 104 matches are all finished: each
// iteration is one whole command call through the dispatcher, from the argument object to the
// answer, including the fresh load of every match from SQLite. Run with
// --benchmark_repetitions=N to see the median.

#include <benchmark/benchmark.h>

#include "commands/analysis.h"
#include "commands/dispatcher.h"
#include "match_fixture.h"
#include "recording_responder.h"
#include "match/teams.h"

namespace terrace {
namespace {

constexpr int kMatchCount = 104;

// A responder that only notes that it was answered, so the measurement is the handler's.
class CountingResponder : public Responder {
public:
    explicit CountingResponder(int& answered) : m_answered(answered) {}
    void resolve(const nlohmann::ordered_json&) override { ++m_answered; }
    void reject_error(const nlohmann::ordered_json&) override { ++m_answered; }
    void reject_text(const std::string&) override { ++m_answered; }

private:
    int& m_answered;
};

class FinishedTournament {
public:
    FinishedTournament()
    {
        for (int i = 0; i < kMatchCount; ++i) {
            const auto& home = TEAM_TABLE[static_cast<std::size_t>(2 * i) % TEAM_TABLE.size()];
            const auto& away = TEAM_TABLE[static_cast<std::size_t>(2 * i + 1) % TEAM_TABLE.size()];
            char kickoff[32];
            std::snprintf(kickoff, sizeof kickoff, "2026-%02d-%02dT%02d:00:00Z", 6 + i / 60, 1 + (i / 2) % 30,
                          i % 2 ? 19 : 16);
            m_db.add_match({.id = i + 1, .kickoff = kickoff, .home = std::string(home.code),
                            .away = std::string(away.code), .home_score = i % 4, .away_score = (i / 3) % 3,
                            .status = "FINISHED"});
        }
        register_analysis_commands(m_dispatcher);
    }

    void run(benchmark::State& state, const char* command, const char* args)
    {
        const auto arguments = nlohmann::json::parse(args);
        int answered = 0;
        for (auto _ : state) {
            Invocation invocation{command, arguments, "main", std::make_unique<CountingResponder>(answered)};
            m_dispatcher.invoke_handler(invocation);
        }
        if (answered != state.iterations())
            state.SkipWithError("a call was not answered exactly once");
    }

private:
    testing::MatchDatabase m_db;
    Dispatcher m_dispatcher{m_db.app()};
};

FinishedTournament& tournament()
{
    static FinishedTournament instance;
    return instance;
}

void BM_get_match_analysis(benchmark::State& state) { tournament().run(state, "get_match_analysis", R"({"matchId":104})"); }
void BM_get_pick_hints(benchmark::State& state) { tournament().run(state, "get_pick_hints", "{}"); }
void BM_get_ai_track_record(benchmark::State& state) { tournament().run(state, "get_ai_track_record", "{}"); }

BENCHMARK(BM_get_match_analysis)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_get_pick_hints)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_get_ai_track_record)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace terrace
