// How long the main thread can wait on the database lock while a worker writes: the lock-hold
// time of each writer of the import (teams, then matches, one transaction each, COMMIT included)
// beside the hold of the read they delay, and the wait of a main-thread read that arrives while
// a worker imports again and again. The database is a real app.db file (WAL, synchronous FULL).
//
// Run by hand: ./terrace_bench --benchmark_filter=LockHold --benchmark_repetitions=9

#include <atomic>
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include "match/match.h"
#include "match/schedule_import.h"
#include "match/teams.h"
#include "tournament.h"

namespace terrace {
namespace {

struct Rows {
    bench::Tournament tournament;
    std::vector<Match> matches = load_matches(tournament.database.db());
    std::vector<Team> teams = load_teams(tournament.database.db());
};

Rows& rows()
{
    static Rows instance;
    return instance;
}

void BM_LockHold_ImportTeams(benchmark::State& state)
{
    auto& r = rows();
    for (auto _ : state)
        upsert_teams(r.tournament.database.db(), r.teams);
    state.SetLabel(std::to_string(r.teams.size()) + " teams, one transaction");
}
BENCHMARK(BM_LockHold_ImportTeams)->Unit(benchmark::kMicrosecond);

void BM_LockHold_ImportMatches(benchmark::State& state)
{
    auto& r = rows();
    for (auto _ : state)
        upsert_matches(r.tournament.database.db(), r.matches);
    state.SetLabel(std::to_string(r.matches.size()) + " matches, one transaction");
}
BENCHMARK(BM_LockHold_ImportMatches)->Unit(benchmark::kMicrosecond);

void BM_LockHold_ReadMatches(benchmark::State& state)
{
    auto& r = rows();
    for (auto _ : state)
        benchmark::DoNotOptimize(load_matches(r.tournament.database.db()).size());
}
BENCHMARK(BM_LockHold_ReadMatches)->Unit(benchmark::kMicrosecond);

// A main-thread read (the answer cache's mark, the shortest read there is) while a worker runs
// the import's two write transactions back to back, again every 2 ms; the counter gives the
// longest single wait. (Without the pause std::mutex lets the writer take the lock again and
// again and the reader starves for whole imports, which the real import, run once, never does.)
void BM_LockHold_MainReadDuringImport(benchmark::State& state)
{
    auto& r = rows();
    Database& db = r.tournament.database.db();
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        while (!stop) {
            upsert_teams(db, r.teams);
            upsert_matches(db, r.matches);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    double longest_us = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(db.data_version());
        const double waited =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        longest_us = std::max(longest_us, waited);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    writer.join();
    state.counters["longest_wait_us"] = longest_us;
}
BENCHMARK(BM_LockHold_MainReadDuringImport)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
} // namespace terrace
