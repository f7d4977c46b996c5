#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/journal/silence_row.h"
#include "support/journal_backends.h"
#include "support/silence_rows.h"

namespace vantrell::testing {
namespace {

// The silences a desk shares through the journal, on both backends: they share the SQL.
class SilencesJournal : public BothJournals {};

SilenceRow oneOff(const char* starts, const char* ends, const char* reason = "大客户入金") {
    SilenceRow s = oneOffSilence(starts, ends, reason);
    s.kind = "churujin";
    s.customer = "张三";
    s.station = "desk1";
    return s;
}

SilenceRow weekly() {
    SilenceRow s = weeklySilence("12345", "22:00", "02:00", "夜盘结算");
    s.kind = "gaodian";
    s.station = "desk2";
    return s;
}

TEST_P(SilencesJournal, AddedSilencesAreListedWhileTheyMayStillComeAndEndEarlyOnce) {
    auto store = open();
    SilenceRow a = oneOff("2026-12-14 09:00:00", "2026-12-14 09:30:00");
    SilenceRow w = weekly();
    a.id = store->addSilence(a);
    w.id = store->addSilence(w);
    EXPECT_NE(a.id, w.id);

    // Read by another connection, as another desk does.
    EXPECT_EQ(open()->activeSilences("2026-12-14 09:10:00"), (std::vector<SilenceRow>{a, w}));
    EXPECT_EQ(open()->activeSilences("2026-12-14 09:30:00"), (std::vector<SilenceRow>{w}));

    EXPECT_TRUE(store->endSilence(a.id, "2026-12-14 09:12:00"));
    EXPECT_FALSE(open()->endSilence(a.id, "2026-12-14 09:13:00"));
    EXPECT_EQ(store->activeSilences("2026-12-14 09:12:00"), (std::vector<SilenceRow>{w}));
    a.endedAt = "2026-12-14 09:12:00";
    EXPECT_EQ(store->endedSilences("2026-12-14 09:00:00", "2026-12-14 09:20:00"),
              (std::vector<SilenceRow>{a}));
    EXPECT_TRUE(store->endedSilences("2026-12-14 09:13:00", "2026-12-14 09:20:00").empty());
}

TEST_P(SilencesJournal, AOneOffSilenceEndsByItsWindowAndIsNotEndedAfter) {
    auto store = open();
    SilenceRow a = oneOff("2026-12-14 09:00:00", "2026-12-14 09:30:00");
    a.id = store->addSilence(a);
    EXPECT_FALSE(store->endSilence(a.id, "2026-12-14 09:45:00"));
    EXPECT_EQ(store->endedSilences("2026-12-14 09:29:00", "2026-12-14 09:31:00"),
              (std::vector<SilenceRow>{a}));
}

struct Refused {
    const char* what;
    SilenceRow row;
};

TEST_P(SilencesJournal, ASilenceWithoutReasonOrWindowIsRefusedBeforeAnythingIsWritten) {
    SilenceRow noDays = weekly();
    noDays.dailyTo = "25:00";
    SilenceRow badDay = weekly();
    badDay.weekdays = "158";
    const std::vector<Refused> refused = {
        {"no reason", oneOff("2026-12-14 09:00:00", "2026-12-14 09:30:00", "")},
        {"ends before it starts", oneOff("2026-12-14 09:30:00", "2026-12-14 09:00:00")},
        {"no end", oneOff("2026-12-14 09:30:00", "")},
        {"no such hour", noDays},
        {"no such weekday", badDay},
    };
    auto store = open();
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_THROW(store->addSilence(r.row), std::invalid_argument);
    }
    EXPECT_TRUE(store->activeSilences("2026-01-01 00:00:00").empty());
    // The database refuses an empty reason of its own.
    EXPECT_THROW(
        exec(*store, "INSERT INTO silences (reason, created_at) VALUES ('', '2026-12-14')"),
        JournalError);
}

TEST_P(SilencesJournal, AnAlarmKeepsTheSilenceThatQuietedIt) {
    auto store = open();
    const long long silence = store->addSilence(weekly());
    JournalRow quiet;
    quiet.at = "2026-12-11 23:00:00";
    quiet.kind = "gaodian";
    quiet.text = "卖价接近最高价";
    quiet.silencedBy = silence;
    JournalRow loud = quiet;
    loud.at = "2026-12-11 21:00:00";
    loud.silencedBy = 0;
    store->insert(loud);
    store->insert(quiet);
    const auto rows = open()->rows({});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].silencedBy, silence);
    EXPECT_EQ(rows[1].silencedBy, 0);
}

TEST_P(SilencesJournal, AJournalOfTheVersionBeforeMigratesWithItsRowsNotSilenced) {
    {
        auto store = open();
        rollBackTo(*store, 9);
        exec(*store,
             "INSERT INTO alarms (at, kind, text) VALUES ('2026-12-01 09:00:00', 'dazijin', "
             "'大资金客户上线:甲')");
    }
    auto store = open();
    EXPECT_EQ(store->schemaVersion(), kJournalSchemaVersion);
    const auto rows = store->rows({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].silencedBy, 0);
    EXPECT_GT(store->addSilence(weekly()), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, SilencesJournal, kBothBackends);

}  // namespace
}  // namespace vantrell::testing
