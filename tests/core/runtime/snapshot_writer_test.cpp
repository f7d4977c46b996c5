// The headless snapshot is written at most once a second, with what is pending at exit, and
// keeps only the last log lines.

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/runtime/snapshot.h"

namespace vantrell {
namespace {

using namespace std::chrono_literals;

struct WriterRig {
    std::chrono::steady_clock::time_point now{};
    int writes = 0;
    SnapshotWriter writer{[this] { ++writes; }, [this] { return now; }};
};

TEST(SnapshotWriter, WritesAtMostOnceASecondAndWhatIsPendingAtTheEnd) {
    WriterRig r;
    r.writer.changed();  // the first result is written at once
    EXPECT_EQ(r.writes, 1);
    r.now += 300ms;
    r.writer.changed();
    r.writer.changed();
    r.now += 600ms;
    r.writer.tick();
    EXPECT_EQ(r.writes, 1) << "written again within a second";
    r.now += 100ms;
    r.writer.tick();
    EXPECT_EQ(r.writes, 2) << "a pending result waited past the second";
    r.now += 5s;
    r.writer.tick();
    EXPECT_EQ(r.writes, 2) << "written with nothing new";
    r.writer.changed();
    EXPECT_EQ(r.writes, 3) << "a result after a quiet second waits";
    r.now += 10ms;
    r.writer.changed();
    r.writer.flush();
    EXPECT_EQ(r.writes, 4) << "the last result was not written at the end";
    r.writer.flush();
    EXPECT_EQ(r.writes, 4);
}

TEST(SnapshotWriter, FlushWritesOnceEvenWithoutAResult) {
    WriterRig r;
    r.writer.flush();
    EXPECT_EQ(r.writes, 1);
}

// Sounds, SMS texts and log lines: the record and the snapshot keep the last of each alone.
TEST(ActivityRecord, KeepsTheLastOfEachInTheSnapshot) {
    struct Case {
        const char* what;
        const char* field;
        void (ActivityRecord::*add)(std::string);
    };
    const Case cases[] = {
        {"sounds started", "sounds", &ActivityRecord::addSound},
        {"SMS texts sent", "sms", &ActivityRecord::addSms},
        {"log lines", "log", &ActivityRecord::addLogLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ActivityRecord a;
        for (int i = 0; i < 2500; ++i) (a.*c.add)(std::to_string(i));
        const auto snapshot = nlohmann::json::parse(snapshotJson(MonitorModel{}, a));
        const auto& kept = snapshot.at(c.field);
        ASSERT_EQ(kept.size(), ActivityRecord::kKept);
        EXPECT_EQ(kept.front(), "500");
        EXPECT_EQ(kept.back(), "2499");
    }
}

}  // namespace
}  // namespace vantrell
