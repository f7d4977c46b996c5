/*
 * Tests how SampleWriter turns the monitor model's displayed figures into at most one sample row
 * per minute, and how JournalWriter stores and prunes those rows in a SQLite journal. The fixture
 * installs a FixedClock as the global Clock for each test and clears it afterwards, so both the
 * sampler's minute stamps and the writer's pruning follow `at()`. Each tick() may hand a row to a
 * callback, which either collects it or passes it to a JournalWriter. That writer's flush must
 * succeed before the file is read back through a new SqliteStore.
 */
#include "core/samples/sample_writer.h"

#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/journal/journal_writer.h"
#include "core/journal/sqlite_store.h"
#include "core/monitor/control_names.h"
#include "core/monitor/monitor_model.h"
#include "support/journal_test_util.h"
#include "support/temp_dir.h"

namespace vantrell::testing {
namespace {

using namespace std::chrono_literals;

class Samples : public ::testing::Test {
  protected:
    // The clock must be installed before any sampler or writer reads it. TearDown clears it so the
    // global does not keep pointing at this fixture's clock after the test.
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    std::filesystem::path file() const { return dir.path() / "journal.sqlite"; }
    // The store factory opens the same journal file every time, so rows written by one writer are
    // seen by the next writer and by the direct SqliteStore reads.
    std::unique_ptr<JournalWriter> writer(int keepDays = 90, bool pruneAll = false) {
        JournalWriter::Options o;
        o.keepDays = keepDays;
        o.pruneAll = pruneAll;
        return std::make_unique<JournalWriter>(
            [this]() -> std::unique_ptr<JournalStore> {
                return std::make_unique<SqliteStore>(file());
            },
            logger, o);
    }
    // Always sets March 2024; the day defaults to the 1st.
    void at(int hour, int minute, int second, int day = 1) {
        clock.set({2024, 3, day, hour, minute, second});
    }
    void showQuote() {
        model.setText(Figure::Price, "3895");
        model.setText(Figure::High, "3910");
        model.setText(Figure::Low, "3870");
    }

    FixedClock clock{{2024, 3, 1, 9, 0, 0}};
    TempDir dir{"vantrell-samples"};
    RecordingLogger logger;
    MonitorModel model;
};

TEST_F(Samples, OneSampleAtTheFirstTickOfEachMinute) {
    showQuote();
    std::vector<std::string> stamps;
    SampleWriter sampler(model, [&](const SampleRow& r) { stamps.push_back(r.at); });
    struct Tick {
        const char* name;
        int day, hour, minute, second;
    };
    const Tick ticks[] = {
        {"first tick", 1, 9, 0, 17},           {"same minute", 1, 9, 0, 59},
        {"next minute", 1, 9, 1, 0},           {"a minute skipped", 1, 9, 3, 30},
        {"last second of day", 1, 23, 59, 59}, {"midnight", 2, 0, 0, 0},
        {"midnight again", 2, 0, 0, 1},
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.name);
        at(t.hour, t.minute, t.second, t.day);
        sampler.tick();
    }
    // Seconds are zeroed in every stamp. A second tick within the same minute adds nothing, a
    // skipped minute leaves no row, and 23:59:59 and 00:00:00 fall on different days.
    EXPECT_EQ(stamps, (std::vector<std::string>{"2024-03-01 09:00:00", "2024-03-01 09:01:00",
                                                "2024-03-01 09:03:00", "2024-03-01 23:59:00",
                                                "2024-03-02 00:00:00"}));
}

TEST_F(Samples, UnknownFiguresAreStoredAsNullNeverZero) {
    std::vector<SampleRow> handed;
    SampleWriter sampler(model, [&](const SampleRow& r) { handed.push_back(r); });
    at(9, 0, 5);
    sampler.tick();  // every figure "--" and no quote yet: nothing to keep
    EXPECT_TRUE(handed.empty());

    showQuote();
    model.setText(Figure::TotalProfit, "-1520");
    model.setText(Figure::FloatingProfit, "持-0");
    model.setText(Figure::Online, "12人");
    model.setText(Figure::CustomerFunds, "--");
    model.setText(Figure::PointValue, "150");
    model.setColor(Figure::PointValue, colors::green);
    at(9, 0, 40);
    sampler.tick();
    ASSERT_EQ(handed.size(), 1u);
    at(9, 0, 45);
    sampler.tick();  // nothing new this minute
    EXPECT_EQ(handed.size(), 1u);

    model.setText(Figure::TotalProfit, "--");  // a figure lost, another come
    model.setText(Figure::ZeroLevel, "3850");
    at(9, 0, 50);
    sampler.tick();  // as many known as before: the first sample stands
    EXPECT_EQ(handed.size(), 1u);
    model.setText(Figure::TotalProfit, "-1520");
    at(9, 0, 55);
    sampler.tick();  // one more known: the minute's sample is filled in
    ASSERT_EQ(handed.size(), 2u);
    model.setText(Figure::ZeroLevel, "--");

    // handed[0] is stored first. handed[1] belongs to the same minute with one more figure known,
    // so it must fill in the stored row rather than add a second one.
    auto w = writer();
    w->sample(handed[0]);
    ASSERT_TRUE(w->flush(10s));
    const auto stored = SqliteStore(file()).samples("2024-03-01");
    ASSERT_EQ(stored.size(), 1u);
    const SampleRow& r = stored[0];
    EXPECT_EQ(r.at, "2024-03-01 09:00:00");
    EXPECT_EQ(r.price, 3895);
    EXPECT_EQ(r.high, 3910);
    EXPECT_EQ(r.low, 3870);
    EXPECT_EQ(r.pointValue, -150);  // green: a short position
    EXPECT_EQ(r.totalPl, -1520);
    // A figure of zero is stored as 0 and not as null; only "--" is read as unknown.
    EXPECT_EQ(r.floatingPl, 0);
    EXPECT_EQ(r.online, 12);
    // ZeroLevel was still "--" when the first sample was taken.
    EXPECT_EQ(r.zeroLevel, std::nullopt);
    EXPECT_EQ(r.funds, std::nullopt);

    w->sample(handed[1]);
    ASSERT_TRUE(w->flush(10s));
    const auto filled = SqliteStore(file()).samples("2024-03-01");
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(filled[0].zeroLevel, 3850);
    EXPECT_EQ(filled[0].funds, std::nullopt);
}

TEST_F(Samples, ARestartInTheMiddleOfAMinuteWritesNoDuplicate) {
    showQuote();
    // Each run builds a new writer and sampler, as a restart would, ticks once in the minute 10:15
    // and flushes.
    auto run = [&](int second, const char* funds) {
        model.setText(Figure::CustomerFunds, funds);
        auto w = writer();
        SampleWriter sampler(model, [&](const SampleRow& r) { w->sample(r); });
        at(10, 15, second);
        sampler.tick();
        ASSERT_TRUE(w->flush(10s));
    };
    run(10, "500000元");
    // The price changes between the two runs, so the stored row shows which write won for a known
    // figure.
    model.setText(Figure::Price, "3901");
    run(40, "--");  // restarted before the funds came back

    const auto stored = SqliteStore(file()).samples("2024-03-01");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].at, "2024-03-01 10:15:00");
    // The later known price replaces the earlier one, while the later unknown funds leave the
    // stored 500000 in place.
    EXPECT_EQ(stored[0].price, 3901);
    EXPECT_EQ(stored[0].funds, 500000);  // the first write's figure is kept
}

TEST_F(Samples, PrunedWithTheAlarmsAfterKeepDays) {
    {
        SqliteStore s(file());
        // One row on the last day before the cut-off and one at the first second of the cut-off
        // day.
        for (const char* stamp : {"2024-01-30 23:59:00", "2024-01-31 00:00:00"}) {
            SampleRow r;
            r.at = stamp;
            r.price = 1;
            s.putSample(r);
        }
    }
    at(12, 0, 0);
    {
        // The samples are every station's: pruned with every station's rows.
        auto w = writer(30, true);  // 2024-03-01 keeps 2024-01-31 on
        // No row is handed to this writer; the pruning happens during its life, with the clock at
        // noon on 1 March.
        ASSERT_TRUE(w->flush(10s));
    }
    SqliteStore s(file());
    EXPECT_TRUE(s.samples("2024-01-30").empty());
    EXPECT_EQ(s.samples("2024-01-31").size(), 1u);
}

}  // namespace
}  // namespace vantrell::testing
