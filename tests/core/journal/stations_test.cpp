#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/journal/station_beat.h"
#include "support/case_name.h"
#include "support/faulty_journal_store.h"
#include "support/journal_backends.h"
#include "support/recorded.h"

namespace vantrell::testing {
namespace {

using namespace std::chrono_literals;

// The heartbeat rows of the stations sharing a journal, on both backends.
class Stations : public BothJournals {
  protected:
    // A writer of station's heartbeats every few milliseconds, whose listeners write what they
    // hear to heard: "<station> <state> <version>" for each other station's row and "beat"
    // after each heartbeat; and to health_: "failing: <reason>" and "recovered".
    std::unique_ptr<JournalWriter> beating(const std::string& station, Recorded& heard,
                                           JournalWriter::Connect connect = {}) {
        JournalWriter::Options o;
        o.heartbeatEvery = 20ms;
        o.version = "7.2." + station;
        o.onStations = [&heard](const std::vector<StationBeat>& others) {
            for (const auto& b : others) heard.add(b.station + " " + b.state + " " + b.version);
            heard.add("beat");
        };
        o.onWriteHealth = [this](bool failing, const std::string& reason) {
            health_.add(failing ? "failing: " + reason : "recovered");
        };
        if (!connect) connect = [this] { return open(); };
        return writerTo(std::move(connect), station, logger_, o);
    }
    // Waits for the next `n` heartbeats that heard tells of.
    static bool beatsPass(Recorded& heard, int n) {
        for (int i = 0; i < n; ++i) {
            heard.clear();
            if (!heard.waitFor("beat")) return false;
        }
        return true;
    }

    RecordingLogger logger_;
    Recorded health_{nullptr, ""};
};

StationBeat beat(const char* station, const char* at, const char* version, const char* state) {
    return {station, at, 0, version, state};
}

TEST_P(Stations, AHeartbeatAddsTheStationsRowOrReplacesIt) {
    auto store = open();
    EXPECT_TRUE(store->stations().empty());
    store->heartbeat(beat("desk2", "2024-03-01 12:00:00", "7.1", kStationRunning));
    store->heartbeat(beat("desk1", "2024-03-01 12:00:01", "7.1", kStationRunning));
    StationBeat later = beat("desk2", "2024-03-01 12:00:30", "7.2", kStationStopped);
    later.lastSeenUtc = 1709294430;
    store->heartbeat(later);

    const std::vector<StationBeat> expected = {
        beat("desk1", "2024-03-01 12:00:01", "7.1", kStationRunning), later};
    EXPECT_EQ(store->stations(), expected);
    EXPECT_EQ(open()->stations(), expected);  // committed, seen by another connection
}

TEST_P(Stations, AJournalOfSchemaSixMigratesKeepingEveryRow) {
    {
        auto store = open();
        rollBackTo(*store, 6);
        exec(*store,
             "INSERT INTO alarms (at, kind, text, station) VALUES ('2024-02-01 09:00:00', "
             "'dazijin', '大资金客户上线:甲[1.1.1.1]', 'desk2')");
        exec(*store, "INSERT INTO samples (at, price) VALUES ('2024-02-01 09:00:00', 5.5)");
    }
    auto store = open();
    EXPECT_EQ(store->schemaVersion(), kJournalSchemaVersion);
    const auto rows = store->rows({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "大资金客户上线:甲[1.1.1.1]");
    EXPECT_EQ(rows[0].station, "desk2");
    const auto samples = store->samples("2024-02-01");
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].price, 5.5);
    EXPECT_TRUE(store->stations().empty());
    store->heartbeat(beat("desk1", "2024-03-01 12:00:00", "7.2", kStationRunning));
    EXPECT_EQ(store->stations().size(), 1u);
}

TEST_P(Stations, TheWriterBeatsRunningAndACleanCloseLeavesStopped) {
    Recorded heard(nullptr, "");
    auto w = beating("desk1", heard);
    ASSERT_TRUE(heard.waitFor("beat"));
    const StationBeat running{"desk1", "2024-03-01 12:00:00", 1709294400, "7.2.desk1",
                              kStationRunning};
    EXPECT_EQ(open()->stations(), std::vector<StationBeat>{running});

    clock.set({2024, 3, 1, 12, 0, 5});
    w.reset();
    const StationBeat stopped{"desk1", "2024-03-01 12:00:05", 1709294405, "7.2.desk1",
                              kStationStopped};
    EXPECT_EQ(open()->stations(), std::vector<StationBeat>{stopped});
    EXPECT_TRUE(logger_.lines().empty());
}

// Two monitors sharing one journal: each hears the other's row after its own heartbeat, never
// its own; the other's clean stop reads "stopped".
TEST_P(Stations, EachWriterHearsTheOtherStationsRows) {
    Recorded heard1(nullptr, ""), heard2(nullptr, "");
    auto desk1 = beating("desk1", heard1);
    auto desk2 = beating("desk2", heard2);
    ASSERT_TRUE(heard1.waitFor("desk2 running 7.2.desk2"));
    ASSERT_TRUE(heard2.waitFor("desk1 running 7.2.desk1"));
    for (const auto& text : heard1.all()) EXPECT_EQ(text.find("desk1"), std::string::npos);

    desk2.reset();
    heard1.clear();
    EXPECT_TRUE(heard1.waitFor("desk2 stopped 7.2.desk2"));
}

// The journal's database goes away for many retries and comes back: one "failing", one
// "recovered", and nothing more while it stays well.
TEST_P(Stations, WriteHealthIsHeardOnceWhenItFailsAndOnceWhenItRecovers) {
    JournalFaults faults;
    Recorded connects(nullptr, "");
    std::atomic<int> connected{0};
    Recorded heard(nullptr, "");
    auto w = beating("desk1", heard, [&]() -> std::unique_ptr<JournalStore> {
        connects.add("connect " + std::to_string(++connected));
        return std::make_unique<FaultyJournalStore>(open(), faults);
    });
    ASSERT_TRUE(beatsPass(heard, 2));

    faults.down = true;
    ASSERT_TRUE(health_.waitFor("failing: "));
    ASSERT_TRUE(connects.waitFor("connect " + std::to_string(connected + 5)));  // more retries
    faults.down = false;
    ASSERT_TRUE(health_.waitFor("recovered"));
    ASSERT_TRUE(beatsPass(heard, 3));

    EXPECT_EQ(
        health_.all(),
        (std::vector<std::string>{
            "failing: 报警记录服务器: server closed the connection unexpectedly", "recovered"}));
}

INSTANTIATE_TEST_SUITE_P(PgJournal, Stations, kBothBackends, NameByWhat());

}  // namespace
}  // namespace vantrell::testing
