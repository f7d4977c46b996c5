/*
 * Exercises JournalWriter and SqliteStore on a SQLite file in a temporary folder. Alarms, repeats,
 * episodes, webhook outcomes and setting changes are queued on the writer and checked after flush.
 * Other tests cover the retry queue while the database cannot be opened or written, pruning by
 * keepdays, acknowledgement, schema migration, a damaged file and the CSV export. The fixture
 * fixes the clock at 2024-03-01 12:00 and builds each writer from a factory that throws while
 * unreachable is set, which is how an unreachable server is played. Rows are read back through a
 * separate connection, so only committed data counts.
 */
#include "core/journal/journal_writer.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include "core/base/clock.h"
#include "core/journal/change_log.h"
#include "core/journal/damaged_journal.h"
#include "core/journal/journal_csv.h"
#include "core/journal/sqlite_store.h"
#include "support/journal_test_util.h"
#include "support/temp_dir.h"

namespace vantrell::testing {
namespace {

using namespace std::chrono_literals;

// An empty kind means no kind filter; day and since are passed as given, with an empty string for
// none.
JournalFilter filter(const char* kind, const char* day, const char* since) {
    JournalFilter f;
    if (*kind) f.kinds = {kind};
    f.day = day;
    f.since = since;
    return f;
}

class SqliteJournal : public ::testing::Test {
  protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    std::filesystem::path file() const { return dir.path() / "journal.sqlite"; }
    // Builds writers for station desk1. The failure tests pass a 20 ms retry so that failed writes
    // are tried again quickly; capacity bounds the queue and keepDays sets the pruning age.
    std::unique_ptr<JournalWriter> writer(std::chrono::milliseconds retry = 1000ms,
                                          std::size_t capacity = 10000, int keepDays = 90) {
        JournalWriter::Options o;
        o.station = "desk1";
        o.retry = retry;
        o.capacity = capacity;
        o.keepDays = keepDays;
        return std::make_unique<JournalWriter>(
            [this]() -> std::unique_ptr<JournalStore> {
                if (unreachable) throw JournalError("server unreachable");
                return std::make_unique<SqliteStore>(file());
            },
            logger, o);
    }
    // Opens a fresh connection on each call, so only what the writer committed is seen.
    std::vector<JournalRow> rows() { return SqliteStore(file()).rows({}); }

    FixedClock clock{{2024, 3, 1, 12, 0, 0}};
    TempDir dir{"vantrell-journal"};
    RecordingLogger logger;
    std::atomic<bool> unreachable{false};
};

// The window's changes to the settings reach the journal through the writer's queue, stamped
// with the time, the person and the station, secrets masked.
TEST_F(SqliteJournal, ChangesToTheSettingsAreWrittenWithTimePersonAndStation) {
    auto w = writer();
    // Each batch of changes the log records goes onto the writer's queue.
    const ChangeLog log("王五",
                        [&w](std::vector<SettingChange> c) { w->settingChanges(std::move(c)); });
    // The url changes but is masked as *** on both sides, and on goes from 0 to 1.
    log.recordChanges("webhook2", {{"url", "https://robot.example/send?key=a1"}, {"on", "0"}},
                      {{"url", "https://robot.example/send?key=b2"}, {"on", "1"}});
    log.recordChange("config", "dzbjingbao", "5", "5");  // unchanged: no row
    // Half a minute later, so the dzbjingbao change comes first as the newest.
    clock.set({2024, 3, 1, 12, 0, 30});
    log.recordChange("config", "dzbjingbao", "5", "8");
    ASSERT_TRUE(w->flush(10s));

    std::vector<std::vector<std::string>> got;
    for (const auto& c : SqliteStore(file()).changes({}))
        got.push_back({c.at, c.by, c.station, c.section, c.setting, c.oldValue, c.newValue});
    const std::vector<std::vector<std::string>> expected = {
        {"2024-03-01 12:00:30", "王五", "desk1", "config", "dzbjingbao", "5", "8"},
        {"2024-03-01 12:00:00", "王五", "desk1", "webhook2", "url", "***", "***"},
        {"2024-03-01 12:00:00", "王五", "desk1", "webhook2", "on", "0", "1"},
    };
    EXPECT_EQ(got, expected);
}

TEST_F(SqliteJournal, EveryEventIsOneRowNewestFirst) {
    auto w = writer();
    AlarmEvent e = alarmAt("2024-03-01 10:00:00", "chicang", "有数量超过10的客户张三[买XAG15]");
    e.customer = "张三";
    e.sms = "(张三)买入15手";
    e.smsResult = "failed: 短信网关超时";
    w->raise(e);
    w->raise(alarmAt("2024-03-01 10:00:05", "loginnew", "新客户登陆:李四[1.2.3.4]"));
    ASSERT_TRUE(w->flush(10s));

    // Newest first: the loginnew alarm raised five seconds later is r[0].
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, "loginnew");
    EXPECT_EQ(r[1].at, "2024-03-01 10:00:00");
    EXPECT_EQ(r[1].text, "有数量超过10的客户张三[买XAG15]");
    EXPECT_EQ(r[1].customer, "张三");
    EXPECT_EQ(r[1].sms, "(张三)买入15手");
    EXPECT_EQ(r[1].smsResult, "failed: 短信网关超时");
    EXPECT_EQ(r[1].station, "desk1");
    // A single event counts once and is not acknowledged, and nothing is logged.
    EXPECT_EQ(r[1].count, 1);
    EXPECT_EQ(r[1].acknowledgedAt, "");
    EXPECT_TRUE(logger.lines().empty());
}

TEST_F(SqliteJournal, AnEpisodeOfARepeatingAlarmIsOneRow) {
    auto w = writer();
    w->raise(alarmAt("2024-03-01 10:00:00", "gaodian", "near", true));
    ASSERT_TRUE(w->flush(10s));  // the first row is written before its repeats arrive
    w->raise(alarmAt("2024-03-01 10:00:01", "gaodian", "near", true));
    // A different kind in between does not end the gaodian episode.
    w->raise(alarmAt("2024-03-01 10:00:02", "didian", "low", true));
    w->raise(alarmAt("2024-03-01 10:00:03", "gaodian", "near", true));
    // Ends the episode, so the next gaodian alarm starts a new row with count 1.
    w->conditionEnded("gaodian");
    w->raise(alarmAt("2024-03-01 10:05:00", "gaodian", "near again", true));
    ASSERT_TRUE(w->flush(10s));

    const auto r = rows();
    // Three rows: the gaodian episode with count 3 from 10:00:00 to 10:00:03, didian, and the new
    // episode.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2].kind, "gaodian");
    EXPECT_EQ(r[2].count, 3);
    EXPECT_EQ(r[2].at, "2024-03-01 10:00:00");
    EXPECT_EQ(r[2].lastAt, "2024-03-01 10:00:03");
    EXPECT_EQ(r[1].kind, "didian");
    EXPECT_EQ(r[0].text, "near again");
    EXPECT_EQ(r[0].count, 1);
}

// Each interruption is one row from its start to its recovery, whether the recovery comes while
// the start still waits in the queue or long after it was written.
TEST_F(SqliteJournal, AnInterruptionIsOneRowEndingAtItsRecovery) {
    auto w = writer();
    auto event = [](const char* at, const char* episode, const char* text) {
        AlarmEvent e = alarmAt(at, "zhongduan", text);
        e.episode = episode;
        return e;
    };
    // Flushed before its end arrives, so that end must update a stored row.
    w->raise(event("2024-03-01 10:00:00", "quote", "监控中断:行情120秒未更新"));
    ASSERT_TRUE(w->flush(10s));
    w->raise(event("2024-03-01 10:01:00", "tasks:1", "监控中断:客户资金采集失败 HTTP 500"));
    // Ends tasks:1 while its start is still queued in the same batch.
    w->episodeEnded(event("2024-03-01 10:01:30", "tasks:1", "监控已恢复:…"));
    w->episodeEnded(event("2024-03-01 10:02:00", "quote", "监控已恢复:…"));
    w->episodeEnded(event("2024-03-01 10:03:00", "quote", "监控已恢复:…"));  // told twice
    ASSERT_TRUE(w->flush(10s));

    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].text, "监控中断:客户资金采集失败 HTTP 500");
    EXPECT_EQ(r[0].lastAt, "2024-03-01 10:01:30");
    EXPECT_EQ(r[1].text, "监控中断:行情120秒未更新");
    EXPECT_EQ(r[1].at, "2024-03-01 10:00:00");
    // lastAt stays at the first end, 10:02:00, so the second end for quote changes nothing, and an
    // end never raises the count.
    EXPECT_EQ(r[1].lastAt, "2024-03-01 10:02:00");
    EXPECT_EQ(r[1].count, 1);
}

// Outcomes arrive after their alarm, in the same batch or long after it was written; each
// webhook's is appended, and one whose alarm the journal never had is let go.
TEST_F(SqliteJournal, WebhookOutcomesAreKeptWithTheirAlarm) {
    auto w = writer();
    AlarmEvent deposit = alarmAt("2024-03-01 10:00:00", "churujin", "张三入金1000元");
    deposit.id = 11;
    AlarmEvent login = alarmAt("2024-03-01 10:00:05", "loginnew", "新客户登陆:李四[1.2.3.4]");
    login.id = 12;
    w->raise(deposit);
    w->webhookResult(11, "webhook1: sent");  // queued behind its row
    w->raise(login);
    ASSERT_TRUE(w->flush(10s));
    // Taken after the first flush, to show that a later batch holding only outcomes still changes
    // the stamp.
    const std::string before = SqliteStore(file()).changeStamp();

    w->webhookResult(11, "webhook2: failed: HTTP 500");
    w->webhookResult(12, "webhook1: not sent");
    // No alarm has id 99, so this outcome is dropped without a log line.
    w->webhookResult(99, "webhook1: sent");
    ASSERT_TRUE(w->flush(10s));

    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    // Outcomes for one alarm are joined with "; " in the order they arrived.
    EXPECT_EQ(r[1].webhookResult, "webhook1: sent; webhook2: failed: HTTP 500");
    EXPECT_EQ(r[0].webhookResult, "webhook1: not sent");
    EXPECT_NE(SqliteStore(file()).changeStamp(), before);
    EXPECT_TRUE(logger.lines().empty());
}

TEST_F(SqliteJournal, UnreachableDatabaseLogsOnceKeepsRowsAndRecovers) {
    // Every connection attempt fails until this flag is cleared.
    unreachable = true;
    auto w = writer(20ms);
    for (int i = 0; i < 5; ++i)
        w->raise(alarmAt("2024-03-01 10:00:0" + std::to_string(i), "churujin"));
    // Two repeats of one repeating alarm, which become one row with count 2.
    w->raise(alarmAt("2024-03-01 10:00:06", "gaodian", "near", true));
    w->raise(alarmAt("2024-03-01 10:00:07", "gaodian", "near", true));
    ASSERT_TRUE(logger.waitFor("报警记录写入失败:"));
    // While the store cannot be opened, flush gives up after 100 ms and returns false.
    EXPECT_FALSE(w->flush(100ms));
    unreachable = false;
    ASSERT_TRUE(w->flush(10s));

    const auto lines = logger.lines();
    // However many retries failed, only one failure line and one recovery line are logged.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "报警记录写入失败:server unreachable");
    EXPECT_EQ(lines[1], "报警记录写入已恢复");
    const auto r = rows();
    // Five churujin rows and a single gaodian row.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].count, 2);
}

TEST_F(SqliteJournal, PastTheCapacityTheOldestAreDroppedAndCounted) {
    unreachable = true;
    // Queue capacity 5, with 8 alarms raised while the server is unreachable.
    auto w = writer(20ms, 5);
    for (int i = 0; i < 8; ++i)
        w->raise(alarmAt("2024-03-01 10:00:00", "churujin", std::to_string(i)));
    ASSERT_TRUE(logger.waitFor("报警记录写入失败:"));
    unreachable = false;
    ASSERT_TRUE(w->flush(10s));
    ASSERT_TRUE(logger.waitFor("报警记录写入已恢复"));
    EXPECT_EQ(logger.lines().back(), "报警记录写入已恢复,排队超过上限丢弃最早的3条");
    const auto r = rows();
    ASSERT_EQ(r.size(), 5u);
    // Alarms 0 to 2 were dropped as the oldest; alarms 3 to 7 remain, newest first.
    EXPECT_EQ(r.back().text, "3");
    EXPECT_EQ(r.front().text, "7");
}

// The last line counts the alarms still queued at the end, not the samples and webhook outcomes
// queued with them.
TEST_F(SqliteJournal, AtTheEndTheAlarmsNotWrittenAreCounted) {
    unreachable = true;
    auto w = writer(20ms);
    w->raise(alarmAt("2024-03-01 10:00:00", "churujin", "a"));
    w->raise(alarmAt("2024-03-01 10:00:01", "gaodian", "near", true));
    SampleRow sample;
    sample.at = "2024-03-01 10:00:00";
    w->sample(sample);
    w->raise(alarmAt("2024-03-01 10:00:02", "loginnew", "b"));
    w->webhookResult(1, "sent");
    sample.at = "2024-03-01 10:01:00";
    w->sample(sample);
    ASSERT_TRUE(logger.waitFor("报警记录写入失败:"));
    // Destroying the writer while it is still unreachable logs its last line. That line counts the
    // three alarms but not the two samples or the outcome.
    w.reset();
    EXPECT_EQ(logger.lines().back(), "报警记录写入失败:退出时3条报警未能写入");
}

// A full disk: the file may not grow (RLIMIT_FSIZE), so SQLite's writes fail for real.
TEST_F(SqliteJournal, AFullDiskLogsTheTwoLinesAndLosesNothing) {
    auto w = writer(20ms);
    w->raise(alarmAt("2024-03-01 09:00:00", "loginnew"));
    ASSERT_TRUE(w->flush(10s));

    // Past the file size limit the process would otherwise receive SIGXFSZ. With the signal
    // ignored, the write fails with an error that SQLite reports.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    // A soft limit of 0 bytes stops this process from growing any file.
    tight.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    std::string big(200000, 'x');  // more than the WAL's pages already on disk
    for (int i = 0; i < 20; ++i) w->raise(alarmAt("2024-03-01 10:00:00", "churujin", big));
    const bool failed = logger.waitFor("报警记录写入失败:");
    // Restored before the ASSERT, so a failure there cannot leave the limit tight for the flush
    // and later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(failed);
    ASSERT_TRUE(w->flush(10s));
    ASSERT_TRUE(logger.waitFor("报警记录写入已恢复"));
    // The row written earlier plus all 20 large ones: nothing was lost.
    EXPECT_EQ(rows().size(), 21u);
    // Only the failure line and the recovery line.
    EXPECT_EQ(logger.lines().size(), 2u);
}

TEST_F(SqliteJournal, RowsOlderThanKeepDaysArePruned) {
    {
        // One row far in the past and one far in the future, both for desk1.
        SqliteStore s(file());
        for (const char* at : {"2000-01-01 10:00:00", "2999-01-01 10:00:00"}) {
            JournalRow r;
            r.at = at;
            r.kind = "churujin";
            r.station = "desk1";
            s.insert(r);
        }
    }
    auto w = writer(1000ms, 10000, 90);
    // Raised and flushed so the writer has pruned before the rows are read.
    w->raise(alarmAt("2024-03-01 10:00:00", "churujin"));
    ASSERT_TRUE(w->flush(10s));
    const auto r = rows();
    // The 2000 row went, and the 2999 row and the new one stay. Row order follows insertion rather
    // than at, so the 2999 row, inserted first, is last.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r.back().at, "2999-01-01 10:00:00");  // only the row before 2023-12-02 went
}

TEST_F(SqliteJournal, AcknowledgeMarksOnlyUnacknowledgedRowsAndCountsTheDay) {
    SqliteStore s(file());
    JournalRow r;
    r.kind = "chicang";
    // The first two fall on 2024-03-01, with 23:59:59 still counting, and the third falls on the
    // next day.
    for (const char* at : {"2024-03-01 10:00:00", "2024-03-01 23:59:59", "2024-03-02 00:00:00"}) {
        r.at = at;
        s.insert(r);
    }
    EXPECT_EQ(s.unacknowledgedOn("2024-03-01"), 2);
    // Returns the number of rows newly marked.
    EXPECT_EQ(s.acknowledge({1}, "2024-03-01 11:00:00", "王五"), 1);
    // Row 1 is already acknowledged, so only row 2 is marked, and row 1 keeps its first person and
    // time.
    EXPECT_EQ(s.acknowledge({1, 2}, "2024-03-01 12:00:00", "赵六"), 1);
    EXPECT_EQ(s.unacknowledgedOn("2024-03-01"), 0);
    // Filtered by day and newest first, so rows[1] is row 1.
    const auto rows = s.rows(filter("", "2024-03-01", ""));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].acknowledgedBy, "王五");
    EXPECT_EQ(rows[1].acknowledgedAt, "2024-03-01 11:00:00");
    EXPECT_EQ(rows[0].acknowledgedBy, "赵六");
    EXPECT_EQ(s.rows(filter("loginnew", "", "")).size(), 0u);
    // since includes the row at 2024-03-02 00:00:00 and none before it.
    EXPECT_EQ(s.rows(filter("", "", "2024-03-02")).size(), 1u);
}

TEST_F(SqliteJournal, MigrationFromTheFirstSchemaKeepsRows) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        // A journal in the first schema: version 1, without count, last_at, station or
        // webhook_result.
        const char* sql =
            "CREATE TABLE schema_version (version INTEGER NOT NULL);"
            "INSERT INTO schema_version VALUES (1);"
            "CREATE TABLE alarms (id INTEGER PRIMARY KEY AUTOINCREMENT, at TEXT NOT NULL, "
            "kind TEXT NOT NULL, text TEXT NOT NULL, customer TEXT NOT NULL DEFAULT '', "
            "sms TEXT NOT NULL DEFAULT '', sms_result TEXT NOT NULL DEFAULT '', "
            "acknowledged_at TEXT NOT NULL DEFAULT '', acknowledged_by TEXT NOT NULL DEFAULT '');"
            "INSERT INTO alarms (at, kind, text, sms_result, acknowledged_at, acknowledged_by) "
            "VALUES ('2023-12-31 09:00:00', 'dazijin', '大资金客户上线:甲[1.1.1.1]', 'sent', "
            "'2023-12-31 09:01:00', '值班');";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Opening the store migrates the file to the current schema.
    SqliteStore s(file());
    EXPECT_EQ(s.schemaVersion(), kJournalSchemaVersion);
    const auto r = s.rows({});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text, "大资金客户上线:甲[1.1.1.1]");
    EXPECT_EQ(r[0].acknowledgedBy, "值班");
    // Added columns take their defaults: count 1, last_at copied from at, and empty station and
    // webhook_result.
    EXPECT_EQ(r[0].count, 1);
    EXPECT_EQ(r[0].lastAt, "2023-12-31 09:00:00");
    EXPECT_EQ(r[0].station, "");
    EXPECT_EQ(r[0].webhookResult, "");
}

TEST_F(SqliteJournal, ADamagedFileIsKeptAsideAndAFreshJournalOpens) {
    // A real SQLite header followed by filler bytes, so the file looks like a database but cannot
    // be read as one.
    const std::string garbage = std::string("SQLite format 3", 16) + std::string(8176, '\x5a');
    std::ofstream(file(), std::ios::binary) << garbage;
    std::vector<std::string> notes;
    // The damage is reported once through the callback, and the returned store is a fresh journal
    // that takes rows.
    auto s = openSqliteJournal(file(), [&](const std::string& n) { notes.push_back(n); });
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].starts_with("报警记录文件已损坏(")) << notes[0];
    JournalRow r;
    r.at = "2024-03-01 10:00:00";
    r.kind = "chicang";
    s->insert(r);
    EXPECT_EQ(s->rows({}).size(), 1u);

    // Exactly one copy is set aside beside the journal, and it holds the damaged bytes unchanged.
    int kept = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
        if (f.path().filename().string().starts_with("journal.sqlite.damaged-")) {
            ++kept;
            EXPECT_EQ(readFile(f.path()), garbage);
        }
    }
    EXPECT_EQ(kept, 1);
}

TEST(JournalCsv, StartsWithTheByteOrderMarkAndQuotesWhereNeeded) {
    JournalRow r;
    r.id = 7;
    r.at = r.lastAt = "2024-03-01 10:00:00";
    r.kind = "churujin";
    // A comma and double quotes in the text force quoting, with each inner quote doubled.
    r.text = "张三入金1000元,盈亏:\"5\"元";
    r.customer = "张三";
    const std::string csv = journalCsv({r});
    EXPECT_TRUE(
        csv.starts_with("\xEF\xBB\xBF"
                        "id,at,last_at,count,kind,text,"));
    // Eight empty cells follow the customer, one for each remaining column up to note.
    EXPECT_NE(csv.find("\r\n7,2024-03-01 10:00:00,2024-03-01 10:00:00,1,churujin,"
                       "\"张三入金1000元,盈亏:\"\"5\"\"元\",张三,,,,,,,,\r\n"),
              std::string::npos)
        << csv;
}

}  // namespace
}  // namespace vantrell::testing
