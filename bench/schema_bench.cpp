// Start-up cost of the database: opening and migrating a new app.db, and opening one that is
// already at the current version (every later start).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "database/schema.h"

namespace {

namespace fs = std::filesystem;

fs::path make_temp_dir()
{
    std::string pattern = (fs::temp_directory_path() / "terrace-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

void BM_OpenAndMigrateNewFile(benchmark::State& state)
{
    const fs::path dir = make_temp_dir();
    const fs::path path = dir / "app.db";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(path);
        fs::remove(path.string() + "-wal");
        fs::remove(path.string() + "-shm");
        state.ResumeTiming();
        auto connection = terrace::open_app_database(path);
        benchmark::DoNotOptimize(connection.handle());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_OpenAndMigrateNewFile)->Unit(benchmark::kMillisecond);

void BM_OpenMigratedFile(benchmark::State& state)
{
    const fs::path dir = make_temp_dir();
    const fs::path path = dir / "app.db";
    terrace::open_app_database(path);
    for (auto _ : state) {
        auto connection = terrace::open_app_database(path);
        benchmark::DoNotOptimize(connection.handle());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_OpenMigratedFile)->Unit(benchmark::kMicrosecond);

} // namespace
