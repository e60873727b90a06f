// Start-up cost of the database: opening and migrating a new app.db, and opening one that is
// already at the current version (every later start).

#include <filesystem>

#include <benchmark/benchmark.h>

#include "store/schema.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

void BM_OpenAndMigrateNewFile(benchmark::State& state)
{
    const terrace::testing::TempDir dir;
    const fs::path path = dir.path() / "app.db";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        fs::remove(path.string() + "-wal");
        fs::remove(path.string() + "-shm");
        state.ResumeTiming();
        auto connection = terrace::open_app_database(path);
        benchmark::DoNotOptimize(connection.handle());
    }
}
BENCHMARK(BM_OpenAndMigrateNewFile)->Unit(benchmark::kMillisecond);

void BM_OpenMigratedFile(benchmark::State& state)
{
    const terrace::testing::TempDir dir;
    const fs::path path = dir.path() / "app.db";
    terrace::open_app_database(path);
    for (auto _ : state) {
        auto connection = terrace::open_app_database(path);
        benchmark::DoNotOptimize(connection.handle());
    }
}
BENCHMARK(BM_OpenMigratedFile)->Unit(benchmark::kMicrosecond);

} // namespace
