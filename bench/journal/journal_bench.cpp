// Appending alarms through the journal writer's own batching into SQLite. Goal: at least
// 20000 rows per second (the rows_per_s counter).
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "core/alerts/alarm_event.h"
#include "core/base/logger.h"
#include "core/journal/journal_writer.h"
#include "core/journal/sqlite_store.h"

namespace {

using namespace vantrell;

// Discards every line logged, so the writer's logging adds no output to the timed loop.
class QuietLogger : public Logger {
  public:
    void log(const std::string&) override {}
};

// Each iteration deletes the journal directory, so every run writes into a new SQLite file through
// a new writer, raises 100000 copies of one event and then waits on flush.
void BM_JournalAppend100k(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vantrell-journal-bench-" + std::to_string(::getpid()));
    QuietLogger logger;
    AlarmEvent e;
    e.at = "2024-03-01 10:00:00";
    e.kind = "churujin";
    e.text = "张三入金100000元,盈亏:-12345元,今业绩:6789元,点位:3898点,每点价值:150元";
    e.customer = "张三";
    e.smsResult = "off";
    constexpr int kRows = 100000;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        JournalWriter::Options o;
        o.keepDays = 0;
        o.capacity = kRows;  // nothing dropped however the writer keeps pace
        JournalWriter w([&] { return std::make_unique<SqliteStore>(dir / "journal.sqlite"); },
                        logger, o);
        for (int i = 0; i < kRows; ++i) w.raise(e);
        // A flush that does not finish within five minutes marks the run as failed instead of
        // counting rows that were not written.
        if (!w.flush(std::chrono::minutes(5))) state.SkipWithError("flush timed out");
    }
    // kIsRate divides this count by the measured time: three iterations of 100000 rows taking 12 s
    // give 25000 rows_per_s.
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(kRows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}
// With UseRealTime the rate uses wall time, so time spent outside the calling thread is counted
// too.
BENCHMARK(BM_JournalAppend100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
