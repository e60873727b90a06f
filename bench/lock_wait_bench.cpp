// How long the main thread can wait on the database lock while a worker writes: the lock-hold
// time of each writer of the import (teams, then matches, one transaction each, COMMIT included)
// beside the hold of the read they delay, and the wait of a main-thread read that arrives while
// a worker imports again and again. The database is a real app.db file (WAL, synchronous FULL).
//
// Run by hand: ./terrace_bench --benchmark_filter=LockHold --benchmark_repetitions=9
// (the kept-answer read: --benchmark_filter=LockHold_CachedRead --benchmark_repetitions=9)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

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

// Throws the answers away; only the time to have one matters here.
class DiscardingResponder : public Responder {
public:
    void resolve(const nlohmann::ordered_json& value) override { benchmark::DoNotOptimize(value.size()); }
    void resolve_wire(std::string text) override { benchmark::DoNotOptimize(text.size()); }
    void reject_error(const nlohmann::ordered_json&) override { std::abort(); }
    void reject_text(const std::string&) override { std::abort(); }
};

void get_schedule(Dispatcher& dispatcher)
{
    Invocation invocation{"get_schedule", nlohmann::json::object(), "main", std::make_unique<DiscardingResponder>()};
    dispatcher.invoke_handler(invocation);
}

// A main-thread get_schedule whose kept answer is current (an untimed call renews it), made at a
// random moment (0-800 us) after a worker starts writing the import's match table in one
// transaction, as the schedule import does. While the worker holds the lock the kept answer is
// the last state any reader could see; once the worker has committed, the call must read afresh.
// The time is the mean; counters: the median, the 99th percentile and the longest wait in
// microseconds, and how many of the calls took over 100 us.
void BM_LockHold_CachedReadDuringImport(benchmark::State& state)
{
    auto& r = rows();
    Database& db = r.tournament.database.db();
    Dispatcher& dispatcher = r.tournament.dispatcher;
    std::atomic<int> started = 0;
    std::atomic<int> finished = 0;
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        for (int round = 1;; ++round) {
            while (started.load() < round && !stop)
                std::this_thread::yield();
            if (stop)
                return;
            upsert_matches(db, r.matches);
            finished = round;
        }
    });
    std::mt19937 random(16);
    std::uniform_int_distribution<int> offset_us(0, 800);
    std::vector<double> waits;
    waits.reserve(static_cast<std::size_t>(state.max_iterations));
    int round = 0;
    for (auto _ : state) {
        get_schedule(dispatcher);
        started = ++round;
        const auto due = std::chrono::steady_clock::now() + std::chrono::microseconds(offset_us(random));
        while (std::chrono::steady_clock::now() < due) {
        }
        const auto start = std::chrono::steady_clock::now();
        get_schedule(dispatcher);
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(waited);
        waits.push_back(waited * 1e6);
        while (finished.load() < round)
            std::this_thread::yield();
    }
    stop = true;
    writer.join();
    std::sort(waits.begin(), waits.end());
    state.counters["median_wait_us"] = waits[waits.size() / 2];
    state.counters["p99_wait_us"] = waits[waits.size() * 99 / 100];
    state.counters["longest_wait_us"] = waits.back();
    state.counters["over_100us"] =
        static_cast<double>(waits.end() - std::upper_bound(waits.begin(), waits.end(), 100.0));
}
BENCHMARK(BM_LockHold_CachedReadDuringImport)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(500);

// The lock's own cost per statement sequence, with nothing inside: what every writer and reader
// pays on top of its statements.
void BM_LockHold_EmptySequence(benchmark::State& state)
{
    Database& db = rows().tournament.database.db();
    for (auto _ : state)
        db.with([](Connection&) {});
}
BENCHMARK(BM_LockHold_EmptySequence);

} // namespace
} // namespace terrace
