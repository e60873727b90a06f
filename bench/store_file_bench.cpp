// Reading the page's store file at start-up: the first use of the store (the main window's
// document-start script) reads settings.json whole. The real file is one key; these are files of
// many keys (the time must grow with the size, not with its square), the largest file the cap
// lets through, and files the reader refuses, each with the peak heap above the level before.
//   build/bench/terrace_bench --benchmark_filter=StoreFile --benchmark_repetitions=9

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "heap_peak.h"
#include "shell/store_file.h"
#include "shell/store_file_reader.h"
#include "shell/shim.h"
#include "temp_dir.h"

namespace {

using terrace::shell::kMaxStoreFileBytes;
using terrace::shell::StoreFile;

// {"key-0":0,"key-1":1,...}: about 16 bytes a key, so 200,000 keys make 3.2 MB.
std::string keys_file(std::int64_t keys)
{
    std::string text = "{";
    for (std::int64_t i = 0; i < keys; ++i)
        text += (i ? ",\"key-" : "\"key-") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// As many one-letter-ish keys as the cap allows: the most members a file that is read can hold.
std::string largest_accepted_file()
{
    std::string text = "{";
    for (std::int64_t i = 0; text.size() + 20 < kMaxStoreFileBytes; ++i)
        text += (i > 0 ? ",\"" : "\"") + std::to_string(i) + "\":0";
    return text + "}";
}

// Reads the file through the store, as the first window does, every iteration.
void read_through_store(benchmark::State& state, const std::string& text)
{
    const terrace::testing::TempDir dir;
    {
        std::ofstream(dir.path() / "settings.json", std::ios::binary) << text;
    }
    const terrace::bench::HeapPeak heap;
    for (auto _ : state) {
        StoreFile store(dir.path());
        benchmark::DoNotOptimize(store.entries().size());
    }
    state.counters["file_MiB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["heap_peak_MiB"] = static_cast<double>(heap.peak()) / (1 << 20);
}

void BM_StoreFileKeys(benchmark::State& state) { read_through_store(state, keys_file(state.range(0))); }

void BM_StoreFileLargestAccepted(benchmark::State& state) { read_through_store(state, largest_accepted_file()); }

// Refused texts are read through read_store_text: the store would move the file aside, which a
// repeated measurement cannot do.
void measure_refusal(benchmark::State& state, const std::string& text)
{
    const terrace::bench::HeapPeak heap;
    for (auto _ : state) {
        try {
            terrace::shell::read_store_text(text);
            state.SkipWithError("accepted");
        } catch (const std::exception&) {
        }
    }
    state.counters["text_MiB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["heap_peak_MiB"] = static_cast<double>(heap.peak()) / (1 << 20);
}

void BM_StoreFileRefusedDeep(benchmark::State& state)
{
    // {"a":{"a":...1}...}: objects all the way down, within the cap.
    std::string text;
    const std::size_t levels = (kMaxStoreFileBytes - 1) / 6;
    for (std::size_t i = 0; i < levels; ++i)
        text += "{\"a\":";
    measure_refusal(state, text + "1" + std::string(levels, '}'));
}

void BM_StoreFileRefusedNotAnObject(benchmark::State& state)
{
    std::string text = "[0";
    while (text.size() + 2 < kMaxStoreFileBytes)
        text += ",0";
    measure_refusal(state, text + "]");
}

// The document-start script that hands the store to the page, built at each load of a window:
// the other part of what a large store file costs at start-up.
void BM_StoreFileShimScript(benchmark::State& state)
{
    const terrace::testing::TempDir dir;
    {
        std::ofstream(dir.path() / "settings.json", std::ios::binary) << keys_file(state.range(0));
    }
    StoreFile store(dir.path());
    for (auto _ : state) {
        const std::optional<nlohmann::ordered_json> snapshot = store.entries();
        benchmark::DoNotOptimize(terrace::shell::shim_script("token", snapshot).size());
    }
}

} // namespace

BENCHMARK(BM_StoreFileShimScript)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreFileKeys)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreFileLargestAccepted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreFileRefusedDeep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreFileRefusedNotAnObject)->Unit(benchmark::kMillisecond);
