// Opening a day of the charts: a test day of one sample a second (86400 rows) read from the
// journal's SQLite file, turned into the chart lines and decimated to the pixel width.
// Goal: at most 100 ms an iteration for BM_OpenDay.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "core/charts/day_chart.h"
#include "core/journal/sqlite_store.h"
#include "test_day.h"

namespace {

using namespace vantrell;

constexpr int kSeconds = 86400;
constexpr int kColumns = 1600;  // a maximised chart on a wide screen

std::filesystem::path dayFile() {
    static const auto file = [] {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("vantrell-charts-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        bench::writeTestDay(dir / "journal.sqlite");
        return dir / "journal.sqlite";
    }();
    return file;
}

std::size_t decimateAll(const DayChart& chart) {
    std::size_t kept = 0;
    for (std::size_t l = 0; l < kChartLines; ++l)
        kept += chart.decimated(static_cast<ChartLine>(l), 0, kSeconds, kColumns).size();
    return kept;
}

void BM_OpenDay(benchmark::State& state) {
    const auto file = dayFile();
    for (auto _ : state) {
        SqliteStore store(file);
        DayChart chart("2024-03-01", 5);
        store.eachSample("2024-03-01", [&chart](const SampleRow& r) { chart.append(r); });
        benchmark::DoNotOptimize(decimateAll(chart));
    }
    state.SetLabel("86400 samples, 11 lines, " + std::to_string(kColumns) + " px");
}
BENCHMARK(BM_OpenDay)->Unit(benchmark::kMillisecond);

void BM_ReadDay(benchmark::State& state) {
    SqliteStore store(dayFile());
    for (auto _ : state) {
        std::size_t n = 0;
        store.eachSample("2024-03-01", [&n](const SampleRow&) { ++n; });
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadDay)->Unit(benchmark::kMillisecond);

void BM_LoadDay(benchmark::State& state) {
    SqliteStore store(dayFile());
    const auto samples = store.samples("2024-03-01");
    for (auto _ : state) {
        DayChart chart("2024-03-01", 5);
        for (const auto& r : samples) chart.append(r);
        benchmark::DoNotOptimize(chart.size());
    }
}
BENCHMARK(BM_LoadDay)->Unit(benchmark::kMillisecond);

void BM_DecimateDay(benchmark::State& state) {
    SqliteStore store(dayFile());
    DayChart chart("2024-03-01", 5);
    store.eachSample("2024-03-01", [&chart](const SampleRow& r) { chart.append(r); });
    for (auto _ : state) benchmark::DoNotOptimize(decimateAll(chart));
}
BENCHMARK(BM_DecimateDay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
