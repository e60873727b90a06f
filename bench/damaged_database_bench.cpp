// What the damage check costs at every start: opening app.db with the read-only examination
// (PRAGMA quick_check) before it, against the plain opening, on a file of the real size (the
// whole tournament: 48 teams, 104 matches, a pick for each, some favourites and settings) and on
// one a hundred times larger. Each is run in repetitions; compare the medians side by side:
//   build/bench/terrace_bench --benchmark_filter='Open|Examine' --benchmark_repetitions=15

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "store/damaged_database.h"
#include "store/schema.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A migrated app.db holding `scale` times the tournament's rows, closed.
void write_database(const fs::path& path, int scale)
{
    terrace::Connection db = terrace::open_app_database(path);
    db.transaction([&] {
        auto team = db.prepare("INSERT INTO teams (code, name_zh, name_en, group_name) VALUES (?1, ?2, ?3, ?4)");
        for (int i = 0; i < 48; ++i) {
            team.bind(1, "T" + std::to_string(i)).bind(2, "球队").bind(3, "Team " + std::to_string(i))
                .bind(4, std::string(1, static_cast<char>('A' + i / 4))).run();
            team.reset();
        }
        auto match = db.prepare("INSERT INTO matches (id, utc_kickoff, stage, group_name, home, away, home_score, "
                                "away_score, status, venue) VALUES (?1, '2026-06-11T19:00:00Z', 'group', 'A', 'MEX', "
                                "'RSA', 2, 1, 'FINISHED', 'Mexico City (Estadio Azteca)')");
        auto pick = db.prepare("INSERT INTO predictions (match_id, pick) VALUES (?1, 'HOME_WIN')");
        for (int id = 1; id <= 104 * scale; ++id) {
            match.bind(1, id).run();
            match.reset();
            pick.bind(1, id).run();
            pick.reset();
        }
        db.exec("INSERT INTO favorites (team_code) VALUES ('ESP'), ('ARG'), ('MEX');"
                "INSERT INTO app_config (key, value) VALUES ('football_data_token', ''), ('reminder_minutes', '15')");
    });
}

struct SizedFile {
    terrace::testing::TempDir dir;
    fs::path path;

    explicit SizedFile(int scale) : path(dir.path() / "app.db") { write_database(path, scale); }
};

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maximum(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void BM_OpenPlain(benchmark::State& state)
{
    const SizedFile file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto connection = terrace::open_app_database(file.path);
        benchmark::DoNotOptimize(connection.handle());
    }
    state.counters["file_kib"] = static_cast<double>(fs::file_size(file.path)) / 1024.0;
}

void BM_OpenWithDamageCheck(benchmark::State& state)
{
    const SizedFile file(static_cast<int>(state.range(0)));
    const auto now = std::chrono::system_clock::now();
    for (auto _ : state) {
        auto connection = terrace::open_app_database_or_set_aside(file.path, now);
        benchmark::DoNotOptimize(connection.handle());
    }
    state.counters["file_kib"] = static_cast<double>(fs::file_size(file.path)) / 1024.0;
}

void BM_ExamineOnly(benchmark::State& state)
{
    const SizedFile file(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(terrace::database_damage(file.path));
}

#define TERRACE_SIZES(bm)                                                                                  \
    BENCHMARK(bm)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum)      \
        ->ComputeStatistics("max", maximum)

TERRACE_SIZES(BM_OpenPlain);
TERRACE_SIZES(BM_OpenWithDamageCheck);
TERRACE_SIZES(BM_ExamineOnly);

} // namespace
