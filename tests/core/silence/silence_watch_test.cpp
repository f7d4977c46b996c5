/*
 * Checks that stations sharing one journal announce a silence's start, reminder and end exactly
 * once among them. Each station has its own SilenceBook, a SilenceWatch over that book, and a
 * recording chat sink. A pass reads the journal store, keeps the book that silencing() consults,
 * and tells texts to the chat. The tests step the fixture's shared clock through a window and
 * check what each round of passes tells. The suite runs once per journal backend.
 */
#include "core/silence/silence_watch.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "support/journal_backends.h"
#include "support/journal_test_util.h"
#include "support/silence_rows.h"

namespace vantrell::testing {
namespace {

// One station's watch: its connection to the journal, its book and its group chat.
struct Station {
    // Hooks the chat sink into the watch; everything told is kept in chat.events.
    explicit Station(std::unique_ptr<JournalStore> s) : store(std::move(s)) {
        watch.setGroupChat(&chat);
    }
    void pass() { watch.pass(*store); }
    std::unique_ptr<JournalStore> store;
    SilenceBook book;
    // Declared after book because it is built with a reference to it, and members are initialized
    // in declaration order.
    SilenceWatch watch{book};
    RecordingAlarmSink chat;
};

// The watch of stations sharing one journal, on both backends. 2026-12-11 is a Friday.
class SilenceWatchTest : public BothJournals {
  protected:
    // Sets the clock that every station reads, so all stations see the same time.
    void at(const std::string& when) { clock.set(*parseDateTime(when)); }
    // Every station passes once; returns the texts they told, in order.
    static std::vector<std::string> passAll(const std::vector<Station*>& stations) {
        std::vector<std::string> told;
        for (auto* s : stations) {
            // Clearing first makes the output only what this pass told.
            s->chat.events.clear();
            s->pass();
            for (const auto& e : s->chat.events) told.push_back(e.text);
        }
        return told;
    }
    // Weekly from Friday 22:00 to Saturday 02:00, filtered to kind gaodian, which is the only
    // field highAlarm sets.
    static SilenceRow fridayNights() {
        SilenceRow s = weeklySilence("5", "22:00", "02:00", "夜盘结算");
        s.kind = "gaodian";
        return s;
    }
    // One-off Monday 09:00–09:30, filtered by customer only, so it silences alarms of any kind for
    // that customer.
    static SilenceRow morning() {
        SilenceRow s = oneOffSilence("2026-12-14 09:00:00", "2026-12-14 09:30:00");
        s.customer = "张三";
        return s;
    }
    static AlarmEvent highAlarm() {
        AlarmEvent e;
        e.kind = "gaodian";
        return e;
    }
};

TEST_P(SilenceWatchTest, AWeeklyWindowIsToldOnceAtItsStartAndEndAcrossStationsAndRestarts) {
    Station a(open()), b(open());
    const long long id = a.store->addSilence(fridayNights());
    const std::string what = "静音开始:高低点,原因:夜盘结算,设置人:王五,至2026-12-12 02:00:00";

    at("2026-12-11 21:59:00");
    EXPECT_EQ(passAll({&a, &b}), std::vector<std::string>{});
    EXPECT_EQ(a.book.silencing(highAlarm()), 0);

    at("2026-12-11 22:00:20");
    // Only one station tells the start; passing again in the other order tells nothing more.
    EXPECT_EQ(passAll({&a, &b}), std::vector<std::string>{what});
    EXPECT_EQ(passAll({&b, &a}), std::vector<std::string>{});
    at("2026-12-12 01:00:00");
    EXPECT_EQ(a.book.silencing(highAlarm()), id);
    EXPECT_EQ(b.book.silencing(highAlarm()), id);
    // A station opened after the start, with an empty book, tells nothing either. What has been
    // told is therefore known from the journal, not from a station's memory.
    Station restarted(open());
    EXPECT_EQ(passAll({&restarted, &a}), std::vector<std::string>{});

    // A high/low episode it kept quiet still repeats as the window ends.
    JournalRow quiet;
    quiet.at = "2026-12-12 01:30:00";
    quiet.lastAt = "2026-12-12 01:59:40";
    quiet.kind = "gaodian";
    quiet.text = "卖价5890接近最高价5900,预警距离10";
    // A journal row kept quiet by this silence, last seen at 01:59:40, just before the window
    // ends.
    quiet.silencedBy = id;
    a.store->insert(quiet);

    at("2026-12-12 02:00:15");
    // Across the three stations the end and the still-running alarm are each told once, with the
    // end first.
    EXPECT_EQ(
        passAll({&b, &a, &restarted}),
        (std::vector<std::string>{"静音结束:高低点,原因:夜盘结算,设置人:王五",
                                  "静音结束时报警仍在持续:卖价5890接近最高价5900,预警距离10"}));
    EXPECT_EQ(a.book.silencing(highAlarm()), 0);
    at("2026-12-12 02:05:00");
    EXPECT_EQ(passAll({&a, &b, &restarted}), std::vector<std::string>{});
}

// The reminder falls exactly ten minutes before the end. A pass at 09:19:59 tells nothing, one at
// 09:20:00 tells it, and a pass at 09:25 does not repeat it.
TEST_P(SilenceWatchTest, AOneOffWindowRemindsTenMinutesBeforeItsEndOnce) {
    Station a(open()), b(open());
    a.store->addSilence(morning());
    const std::string what = "全部报警 客户张三,原因:大客户入金,设置人:李四";

    at("2026-12-14 09:00:05");
    EXPECT_EQ(passAll({&a, &b}),
              std::vector<std::string>{"静音开始:" + what + ",至2026-12-14 09:30:00"});
    at("2026-12-14 09:19:59");
    EXPECT_EQ(passAll({&a, &b}), std::vector<std::string>{});
    at("2026-12-14 09:20:00");
    EXPECT_EQ(passAll({&a, &b}), std::vector<std::string>{"静音将在10分钟后结束:" + what +
                                                          ",结束时间2026-12-14 09:30:00"});
    at("2026-12-14 09:25:00");
    EXPECT_EQ(passAll({&a, &b}), std::vector<std::string>{});
    at("2026-12-14 09:30:10");
    EXPECT_EQ(passAll({&b, &a}), std::vector<std::string>{"静音结束:" + what});
    EXPECT_EQ(passAll({&b, &a}), std::vector<std::string>{});
}

TEST_P(SilenceWatchTest, AnEarlyEndIsToldOnceAndLiftsTheSilence) {
    Station a(open()), b(open());
    const long long id = a.store->addSilence(morning());
    AlarmEvent alarm;
    alarm.kind = "churujin";
    alarm.customer = "张三";
    at("2026-12-14 09:01:00");
    passAll({&a, &b});
    EXPECT_EQ(b.book.silencing(alarm), id);
    at("2026-12-14 09:10:00");
    // The early end is written through station b's store. Station a still learns of it through the
    // shared journal.
    ASSERT_TRUE(b.store->endSilence(id, "2026-12-14 09:10:00"));
    at("2026-12-14 09:10:30");
    // The end is told once, at 09:10:30, inside the planned window. At 09:31 the planned end is
    // not told again.
    EXPECT_EQ(passAll({&a, &b}),
              std::vector<std::string>{"静音结束:全部报警 客户张三,原因:大客户入金,设置人:李四"});
    EXPECT_EQ(a.book.silencing(alarm), 0);
    at("2026-12-14 09:31:00");
    EXPECT_EQ(passAll({&a, &b}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Backends, SilenceWatchTest, kBothBackends);

}  // namespace
}  // namespace vantrell::testing
