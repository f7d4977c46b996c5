#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/faulty_journal_store.h"
#include "support/journal_backends.h"

namespace vantrell::testing {
namespace {

using namespace std::chrono_literals;

// Each case on both backends: they share the SQL.
class RetriedWrite : public BothJournals {};

JournalRow keyed(const std::string& at, const std::string& kind, const std::string& key) {
    JournalRow r;
    r.at = r.lastAt = at;
    r.kind = kind;
    r.text = "t";
    r.eventKey = key;
    return r;
}

TEST_P(RetriedWrite, TheSameBatchTwiceWritesItOnce) {
    auto store = open();
    long long ids[2][2] = {};
    for (auto& id : ids) {
        store->transaction([&] {
            id[0] = store->insert(keyed("2024-03-01 10:00:00", "loginnew", "run1-1"));
            id[1] = store->insert(keyed("2024-03-01 10:00:01", "gaodian", "run1-2"));
            store->repeat(id[1], "2024-03-01 10:00:05", 3);
            store->addWebhookResult(id[0], "webhook1: failed: HTTP 500; retried");
            store->addWebhookResult(id[0], "webhook2: sent");
        });
    }
    EXPECT_EQ(ids[1][0], ids[0][0]);
    EXPECT_EQ(ids[1][1], ids[0][1]);
    const auto rows = store->rows({});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, "gaodian");
    EXPECT_EQ(rows[0].count, 3);
    EXPECT_EQ(rows[0].lastAt, "2024-03-01 10:00:05");
    EXPECT_EQ(rows[1].webhookResult, "webhook1: failed: HTTP 500; retried; webhook2: sent");
}

TEST_P(RetriedWrite, ALostCommitAnswerMakesNoDuplicate) {
    JournalFaults faults;
    RecordingLogger log;
    auto w = writerTo([&] { return std::make_unique<FaultyJournalStore>(open(), faults); }, "desk1",
                      log);
    AlarmEvent login = alarmAt("2024-03-01 10:00:00", "loginnew");
    login.id = 7;
    w->raise(login);
    w->raise(alarmAt("2024-03-01 10:00:01", "gaodian", "near", true));
    ASSERT_TRUE(w->flush(10s));

    // Queued while the database is away, so that they make one batch: a new row, a repeat of an
    // episode written before and a webhook's outcome.
    faults.down = true;
    w->raise(alarmAt("2024-03-01 10:00:02", "churujin"));
    w->raise(alarmAt("2024-03-01 10:00:03", "gaodian", "near", true));
    w->webhookResult(7, "webhook1: sent");
    ASSERT_TRUE(log.waitFor("报警记录写入失败:"));
    faults.lostCommits = 1;
    faults.down = false;
    ASSERT_TRUE(w->flush(10s));
    ASSERT_TRUE(log.waitFor("报警记录写入已恢复"));
    EXPECT_EQ(faults.lostCommits, 0);

    const auto rows = open()->rows({});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind, "churujin");
    EXPECT_EQ(rows[1].kind, "gaodian");
    EXPECT_EQ(rows[1].count, 2);
    EXPECT_EQ(rows[1].lastAt, "2024-03-01 10:00:03");
    EXPECT_EQ(rows[2].webhookResult, "webhook1: sent");
}

TEST_P(RetriedWrite, AnOlderJournalKeepsItsRowsWithoutKeys) {
    {
        auto store = open();
        rollBackTo(*store, 5);
        for (const char* at : {"2024-02-01 09:00:00", "2024-02-01 09:00:01"})
            exec(*store, std::string("INSERT INTO alarms (at, kind, text) VALUES ('") + at +
                             "', 'dazijin', '大资金客户上线:甲[1.1.1.1]')");
    }
    auto store = open();
    EXPECT_EQ(store->schemaVersion(), kJournalSchemaVersion);
    store->insert(keyed("2024-03-01 10:00:00", "loginnew", "run1-1"));
    store->insert(keyed("2024-03-01 10:00:00", "loginnew", "run1-1"));
    const auto rows = store->rows({});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].text, "大资金客户上线:甲[1.1.1.1]");
    EXPECT_EQ(rows[2].text, "大资金客户上线:甲[1.1.1.1]");
}

INSTANTIATE_TEST_SUITE_P(PgJournal, RetriedWrite, kBothBackends, NameByWhat());

}  // namespace
}  // namespace vantrell::testing
