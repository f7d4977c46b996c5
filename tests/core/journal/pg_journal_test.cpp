/*
 * Exercises the PostgreSQL alarm journal against a server run by the suite. Writers from the
 * PgJournal fixture queue alarms and per-minute samples and flush them, while separate PgStore
 * objects on the same target read, acknowledge, annotate and prune rows, as several monitor
 * windows sharing one database would. Other cases cover a server stopped mid-run, migration from
 * schema version 1, refused connections, the libpq keywords built from an address, session
 * time-outs, cancelling an insert stuck behind a table lock, and exact number round trips under a
 * decimal-comma locale. The final test needs no server and only checks how a journal address is
 * parsed.
 */
#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/journal/journal_location.h"
#include "core/journal/journal_writer.h"
#include "core/journal/pg_store.h"
#include "support/case_name.h"
#include "support/decimal_comma_locale.h"
#include "support/journal_test_util.h"
#include "support/pg_journal_fixture.h"
#include "support/pg_server.h"

namespace vantrell::testing {
namespace {

using namespace std::chrono_literals;

// Two writers for different stations raise the identical alarm, and the journal keeps two rows
// told apart by station instead of merging them.
TEST_F(PgJournal, TwoMonitorsShareRowsAndAcknowledgments) {
    RecordingLogger log1, log2;
    auto desk1 = writer("desk1", log1);
    auto desk2 = writer("desk2", log2);
    const AlarmEvent same =
        alarmAt("2024-03-01 10:00:00", "chicang", "有数量超过10的客户张三[买XAG15]");
    desk1->raise(same);
    desk2->raise(same);
    ASSERT_TRUE(desk1->flush(10s));
    ASSERT_TRUE(desk2->flush(10s));

    PgStore view1(location.target), view2(location.target);
    // Taking the second view's stamp before the acknowledgment lets the test see that a write
    // through one store changes what another store reads.
    const std::string before = view2.changeStamp();
    auto rows = view1.rows({});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].station, rows[1].station);
    EXPECT_EQ(rows[0].text, "有数量超过10的客户张三[买XAG15]");
    // Both rows fall on 2024-03-01 and neither is acknowledged yet, so the count for that day is
    // 2.
    EXPECT_EQ(view2.unacknowledgedOn("2024-03-01"), 2);

    // acknowledge returns how many rows it changed, here 1 for the single id given.
    EXPECT_EQ(view1.acknowledge({rows[0].id}, "2024-03-01 10:01:00", "值班员"), 1);
    EXPECT_NE(view2.changeStamp(), before);
    rows = view2.rows({});
    EXPECT_EQ(rows[0].acknowledgedBy, "值班员");
    // An unacknowledged row reads back with an empty acknowledgedAt, not a null.
    EXPECT_EQ(rows[1].acknowledgedAt, "");
    EXPECT_EQ(view2.unacknowledgedOn("2024-03-01"), 1);

    const std::string unsent = view2.changeStamp();
    // Results added to one row are joined with "; " in the order they were added, as the expected
    // text below shows, and each addition changes the stamp.
    view1.addWebhookResult(rows[1].id, "webhook1: sent");
    view1.addWebhookResult(rows[1].id, "webhook2: failed: 应答超时");
    EXPECT_NE(view2.changeStamp(), unsent);
    EXPECT_EQ(view2.rows({})[1].webhookResult, "webhook1: sent; webhook2: failed: 应答超时");
    // A writer whose every write succeeds logs nothing.
    EXPECT_TRUE(log1.lines().empty());
}

// Samples are kept as one row per minute. A second sample in the same minute overwrites the stored
// values, but an absent value leaves the stored one in place while a zero is written. A field that
// was never set stays null.
TEST_F(PgJournal, SamplesKeepNullsAndOneRowAMinute) {
    RecordingLogger log;
    auto desk = writer("desk1", log);
    SampleRow first;
    first.at = "2024-03-01 10:15:00";
    first.price = 3895.5;
    first.funds = 5000000.25;
    SampleRow again = first;  // a restart in the same minute, before the funds came back
    again.price = 3901;
    // The empty optional means "unknown", so the stored 5000000.25 survives the second write,
    // while price becomes 3901 and online becomes 0.
    again.funds.reset();
    again.online = 0;
    desk->sample(first);
    desk->sample(again);
    ASSERT_TRUE(desk->flush(10s));

    const auto stored = PgStore(location.target).samples("2024-03-01");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].price, 3901);
    EXPECT_EQ(stored[0].funds, 5000000.25);
    EXPECT_EQ(stored[0].online, 0);
    EXPECT_EQ(stored[0].high, std::nullopt);
    // samples() selects by day, and the following day has none.
    EXPECT_TRUE(PgStore(location.target).samples("2024-03-02").empty());
    EXPECT_TRUE(log.lines().empty());
}

// While the server is down the writer keeps its queue. After the restart all five alarms are
// written: one loginnew and three separate churujin rows, while the two gaodian alarms raised with
// the final true merge into one row with count 2. Exactly one failure line and one recovery line
// are logged, not one per alarm or retry.
TEST_F(PgJournal, AServerStoppedMidRunLosesNothing) {
    RecordingLogger log;
    auto w = writer("desk1", log);
    w->raise(alarmAt("2024-03-01 10:00:00", "loginnew"));
    ASSERT_TRUE(w->flush(10s));

    server->stop();
    for (int i = 0; i < 3; ++i) w->raise(alarmAt("2024-03-01 10:00:01", "churujin"));
    w->raise(alarmAt("2024-03-01 10:00:02", "gaodian", "near", true));
    w->raise(alarmAt("2024-03-01 10:00:03", "gaodian", "near", true));
    // The failure must be logged before the restart, so the retry path really runs.
    ASSERT_TRUE(log.waitFor("报警记录写入失败:"));
    server->start();
    // The longer flush leaves room for the writer to reconnect and drain its queue.
    ASSERT_TRUE(w->flush(30s));
    ASSERT_TRUE(log.waitFor("报警记录写入已恢复"));

    PgStore view(location.target);
    const auto rows = view.rows({});
    ASSERT_EQ(rows.size(), 5u);
    // The gaodian row is the latest and comes first in rows().
    EXPECT_EQ(rows[0].kind, "gaodian");
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_EQ(log.lines().size(), 2u);
}

// Rebuilds the database as schema version 1. Every current table is dropped, the version is set to
// 1, and the old alarms table, which has no station or count columns, is recreated with one row.
// Opening a new store must migrate it to kJournalSchemaVersion and keep that row.
TEST_F(PgJournal, TheFirstSchemaIsMigratedKeepingRows) {
    {
        PgStore fresh(location.target);
        fresh.exec("DROP TABLE alarms");
        fresh.exec("DROP TABLE samples");
        for (const char* table :
             {"stations", "ip_places", "alarm_actions", "changes", "users", "silences"})
            fresh.exec(std::string("DROP TABLE ") + table);
        fresh.exec("DELETE FROM schema_version");
        fresh.exec("INSERT INTO schema_version VALUES (1)");
        fresh.exec(
            "CREATE TABLE alarms (id BIGSERIAL PRIMARY KEY, at TEXT NOT NULL, kind TEXT NOT "
            "NULL, text TEXT NOT NULL, customer TEXT NOT NULL DEFAULT '', sms TEXT NOT NULL "
            "DEFAULT '', sms_result TEXT NOT NULL DEFAULT '', acknowledged_at TEXT NOT NULL "
            "DEFAULT '', acknowledged_by TEXT NOT NULL DEFAULT '')");
        fresh.exec(
            "INSERT INTO alarms (at, kind, text) VALUES ('2024-02-01 09:00:00', "
            "'dazijin', '大资金客户上线:甲[1.1.1.1]')");
    }
    PgStore migrated(location.target);
    EXPECT_EQ(migrated.schemaVersion(), kJournalSchemaVersion);
    const auto rows = migrated.rows({});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "大资金客户上线:甲[1.1.1.1]");
    // A row that predates the count column reads back with count 1.
    EXPECT_EQ(rows[0].count, 1);
}

// A connection that libpq must refuse, written into the test database's address: {url} the
// address, {port} and {db} its parts.
struct Refusal {
    // Names the case in gtest output through PrintTo.
    const char* what;
    std::string address;
    std::string reason;  // what libpq says
};
// Makes gtest print only the case description instead of the struct's bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class PgRefusal : public PgJournal, public ::testing::WithParamInterface<Refusal> {
  protected:
    // Replaces the first occurrence of each placeholder. The db part is the text after the last
    // '/' of the fixture url, so a url ending in "/j1" gives "j1".
    std::string address() const {
        std::string a = GetParam().address;
        const std::string db = url.substr(url.rfind('/') + 1);
        for (const auto& [name, value] : {std::pair<std::string, std::string>{"{url}", url},
                                          {"{port}", server->port()},
                                          {"{db}", db}})
            if (const auto at = a.find(name); at != std::string::npos)
                a.replace(at, name.size(), value);
        return a;
    }
};

// Each refused address must throw JournalError. Its message must start with the fixed prefix and
// the target's description, and contain libpq's reason. A count of 0 for the journal's tables,
// read through a separate session, shows that a failed open creates no schema.
TEST_P(PgRefusal, NoConnectionAndNothingWritten) {
    const auto target = parseJournalLocation(address(), {}).target;
    try {
        PgStore store(target);
        // Reaching this line means the constructor connected, which fails the case.
        FAIL() << "connected";
    } catch (const JournalError& e) {
        const std::string message = e.what();
        EXPECT_TRUE(message.starts_with("无法连接报警记录服务器 " + target.describe() + ": "))
            << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
    EXPECT_EQ(PgSession(url).query("SELECT count(*) FROM pg_tables WHERE tablename IN "
                                   "('alarms', 'samples', 'schema_version')"),
              "0");
}

// SSL is demanded of a server without SSL in three forms (URL, keyword string, and verify-full
// with a root certificate), and a read-only session is asked of a primary.
INSTANTIATE_TEST_SUITE_P(
    PgJournal, PgRefusal,
    ::testing::Values(
        Refusal{"sslmode require against a server without SSL", "{url}?sslmode=require",
                "server does not support SSL, but SSL was required"},
        Refusal{"sslmode require in the keyword form",
                "host=127.0.0.1 port={port} user=vantrell dbname={db} sslmode=require",
                "server does not support SSL, but SSL was required"},
        Refusal{"sslmode verify-full with a root certificate",
                "{url}?sslmode=verify-full&sslrootcert=/nonexistent/root.crt",
                "server does not support SSL, but SSL was required"},
        Refusal{"a read-only session asked of a primary", "{url}?target_session_attrs=read-only",
                "session is not read-only"}),
    NameByWhat());

// The address's application_name reaches pg_stat_activity, and a store whose address names none
// shows up as "Vantrell".
TEST_F(PgJournal, TheAddressParametersReachTheServer) {
    PgStore named(parseJournalLocation(url + "?application_name=desk7", {}).target);
    PgStore unnamed(location.target);
    PgSession look(url);
    EXPECT_EQ(look.query("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'desk7'"),
              "1");
    EXPECT_EQ(
        look.query("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'Vantrell'"),
        "1");
}

// A shared journal's rows are pruned by station; every station's, with the samples, only when
// no station is named.
TEST_F(PgJournal, PruningTakesOneStationsRowsUnlessNoneIsNamed) {
    PgStore store(location.target);
    for (const char* station : {"deskA", "deskB"}) {
        JournalRow r;
        r.at = r.lastAt = "2023-06-01 10:00:00";
        r.kind = "churujin";
        r.station = station;
        store.insert(r);
    }
    SampleRow old;
    old.at = "2023-06-01 10:00:00";
    store.putSample(old);

    // prune takes a cutoff day and an optional station and returns the alarm rows it deleted. Here
    // that is deskA's one row, and the sample is kept.
    EXPECT_EQ(store.prune("2023-12-01", "deskA"), 1);
    ASSERT_EQ(store.rows({}).size(), 1u);
    EXPECT_EQ(store.rows({})[0].station, "deskB");
    EXPECT_EQ(store.samples("2023-06-01").size(), 1u);
    // With no station, the remaining deskB row goes and the old sample is removed too, yet the
    // return value is 1, so samples are not counted.
    EXPECT_EQ(store.prune("2023-12-01", std::nullopt), 1);
    EXPECT_TRUE(store.rows({}).empty());
    EXPECT_TRUE(store.samples("2023-06-01").empty());
}

struct ConnectParam {
    const char* what;
    // Each keyword must reach the built parameters with its value.
    std::string query;  // after postgresql://desk@db/journal
    std::string keyword;
    std::string value;
};
void PrintTo(const ConnectParam& c, std::ostream* os) { *os << c.what; }

class PgConnectParam : public ::testing::TestWithParam<ConnectParam> {};

// The keyword must appear exactly once, so a default and the address's own value are never both
// passed. This suite derives from no server fixture, and building the parameters reads only the
// parsed target.
TEST_P(PgConnectParam, IsSetUnlessTheAddressSaysOtherwise) {
    const auto& c = GetParam();
    const auto params =
        pgConnectParams(parseJournalLocation("postgresql://desk@db/journal" + c.query, {}).target);
    EXPECT_EQ(params.value(c.keyword), c.value);
    EXPECT_EQ(std::count_if(params.params.begin(), params.params.end(),
                            [&](const auto& p) { return p.first == c.keyword; }),
              1);
}

// Defaults apply unless the address sets the keyword. tcp_user_timeout is in milliseconds (30000
// for 30 s). The address's options are percent-decoded ("%20" a space, "%3D" '=') and appended
// after the fixed time-outs. client_encoding is forced to UTF8 even when LATIN1 is asked for.
INSTANTIATE_TEST_SUITE_P(
    PgJournal, PgConnectParam,
    ::testing::Values(
        ConnectParam{"a connect time-out", "", "connect_timeout", "5"},
        ConnectParam{"the address's connect time-out", "?connect_timeout=12", "connect_timeout",
                     "12"},
        ConnectParam{"TCP keepalives", "", "keepalives", "1"},
        ConnectParam{"the first keepalive after 30 s", "", "keepalives_idle", "30"},
        ConnectParam{"the address's first keepalive", "?keepalives_idle=7", "keepalives_idle", "7"},
        ConnectParam{"a keepalive every 10 s", "", "keepalives_interval", "10"},
        ConnectParam{"three keepalives unanswered", "", "keepalives_count", "3"},
        ConnectParam{"unacknowledged data for 30 s", "", "tcp_user_timeout", "30000"},
        ConnectParam{"statement and lock time-outs", "", "options",
                     "-c statement_timeout=30s -c lock_timeout=5s"},
        ConnectParam{"the address's options after the time-outs",
                     "?options=-c%20search_path%3Djournal", "options",
                     "-c statement_timeout=30s -c lock_timeout=5s -c search_path=journal"},
        ConnectParam{"UTF-8 whatever the address says", "?client_encoding=LATIN1",
                     "client_encoding", "UTF8"},
        ConnectParam{"the program's name", "", "application_name", "Vantrell"}),
    NameByWhat());

struct SessionTimeouts {
    const char* what;
    std::string query;
    std::string statement;  // statement_timeout in the session
    std::string lock;       // lock_timeout
};
void PrintTo(const SessionTimeouts& c, std::ostream* os) { *os << c.what; }

class PgSessionTimeouts : public PgJournal,
                          public ::testing::WithParamInterface<SessionTimeouts> {};

// The DO block raises, and so throws through exec, when either setting on the server differs from
// the expected text. EXPECT_NO_THROW therefore checks both settings at once.
TEST_P(PgSessionTimeouts, AreInForceOnTheServer) {
    const auto& c = GetParam();
    PgStore store(parseJournalLocation(url + c.query, {}).target);
    // The session's own settings, checked where they apply.
    EXPECT_NO_THROW(store.exec("DO $$ BEGIN IF current_setting('statement_timeout') <> '" +
                               c.statement + "' OR current_setting('lock_timeout') <> '" + c.lock +
                               "' THEN RAISE EXCEPTION 'time-outs %, %', "
                               "current_setting('statement_timeout'), "
                               "current_setting('lock_timeout'); END IF; END $$"));
}

// In the second case the address's lock_timeout comes after the default 5s in options and wins,
// giving 1500ms, while statement_timeout stays 30s.
INSTANTIATE_TEST_SUITE_P(PgJournal, PgSessionTimeouts,
                         ::testing::Values(SessionTimeouts{"by default", "", "30s", "5s"},
                                           SessionTimeouts{"the address's own lock time-out",
                                                           "?options=-c%20lock_timeout%3D1500ms",
                                                           "30s", "1500ms"}),
                         NameByWhat());

// The alarms table held by a session of the test's own, as VACUUM FULL or an administrator's
// LOCK would hold it.
class TableLock {
  public:
    // The open transaction holds the ACCESS EXCLUSIVE lock, which blocks every insert into alarms
    // until release() rolls it back.
    explicit TableLock(const std::string& url) : session_(url) {
        session_.query("BEGIN");
        session_.query("LOCK TABLE alarms IN ACCESS EXCLUSIVE MODE");
    }
    void release() { session_.query("ROLLBACK"); }

  private:
    PgSession session_;
};

// Waits up to 10 s until as many inserts wait for a lock.
bool insertsWaiting(PgSession& look, int count) {
    // 1000 polls 10 ms apart give about 10 s. The count comes back as text and is compared with
    // the decimal string. Asking for 0 confirms that a waiting insert has gone.
    for (int i = 0; i < 1000; ++i) {
        if (look.query("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                       "AND query LIKE 'INSERT INTO alarms%'") == std::to_string(count))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Sets the fields the inserts here need. The station keeps its default.
JournalRow rowAt(const std::string& at) {
    JournalRow r;
    r.at = at;
    r.kind = "chicang";
    r.text = "t";
    return r;
}

struct CloseCase {
    const char* what;
    bool serverPaused;   // the server answers no cancel request
    std::string reason;  // why the insert failed
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.what; }

class PgClose : public PgJournal, public ::testing::WithParamInterface<CloseCase> {};

// An insert on a worker thread blocks behind the lock, and close() from another thread must end
// it. When the server is paused and ignores the cancel request, the connection is dropped instead.
// The insert then throws with the matching libpq text, no row is written, and the closed store
// refuses later inserts.
TEST_P(PgClose, EndsAnInsertWaitingBehindALockAndWritesNothing) {
    PgStore store(location.target);
    TableLock lock(url);
    PgSession look(url);
    std::promise<std::string> outcome;
    std::thread writing([&] {
        try {
            store.insert(rowAt("2024-03-01 10:00:00"));
            outcome.set_value("written");
        } catch (const JournalError& e) {
            outcome.set_value(e.what());
        }
    });
    ASSERT_TRUE(insertsWaiting(look, 1));
    // Pausing stops the server answering anything, including the cancel request.
    if (GetParam().serverPaused) server->pause();

    auto closing = std::async(std::launch::async, [&] { store.close(); });
    // The result is only recorded here and asserted after cleanup, so the server, lock and thread
    // are always released first.
    const bool closed = closing.wait_for(30s) == std::future_status::ready;  // a hang guard
    // The look session runs on the same server and gets no answers until it resumes.
    server->resume();
    const bool cancelled = insertsWaiting(look, 0);
    // Released only after the check, so an insert that close() failed to end cannot slip through
    // before it is detected. The release also lets the thread finish before join.
    lock.release();
    writing.join();

    EXPECT_TRUE(closed);
    EXPECT_TRUE(cancelled);
    const std::string why = outcome.get_future().get();
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
    EXPECT_EQ(look.query("SELECT count(*) FROM alarms"), "0");
    EXPECT_THROW(store.insert(rowAt("2024-03-01 10:00:01")), JournalError);
}

INSTANTIATE_TEST_SUITE_P(PgJournal, PgClose,
                         ::testing::Values(CloseCase{"the server cancels it", false,
                                                     "canceling statement due to user request"},
                                           CloseCase{"the server answers nothing", true,
                                                     "server closed the connection unexpectedly"}),
                         NameByWhat());

// Destroying the writer closes its store, which cancels the queued insert waiting behind the lock.
// The writer logs that failure with the server's cancel message, then a line for the one alarm
// left unwritten at exit. Only the first, flushed alarm reaches the table.
TEST_F(PgJournal, ClosingTheWriterCancelsItsInsertWaitingBehindALock) {
    RecordingLogger log;
    auto w = writer("desk1", log);
    w->raise(alarmAt("2024-03-01 10:00:00", "loginnew"));
    ASSERT_TRUE(w->flush(10s));
    TableLock lock(url);
    w->raise(alarmAt("2024-03-01 10:00:01", "churujin"));
    PgSession look(url);
    ASSERT_TRUE(insertsWaiting(look, 1));

    // The destructor runs on another thread so that a hang is bounded by the guard below.
    auto closing = std::async(std::launch::async, [&] { w.reset(); });
    const bool closed = closing.wait_for(30s) == std::future_status::ready;  // a hang guard
    lock.release();
    // Waits for the destructor to finish before the log and table are read, even if the 30 s guard
    // ran out.
    closing.wait();

    EXPECT_TRUE(closed);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("报警记录写入失败:")) << lines[0];
    EXPECT_NE(lines[0].find("canceling statement due to user request"), std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1], "报警记录写入失败:退出时1条报警未能写入");
    EXPECT_EQ(look.query("SELECT count(*) FROM alarms"), "1");
}

struct Figure {
    const char* what;
    double value;
};
void PrintTo(const Figure& f, std::ostream* os) { *os << f.what; }

class PgFigure : public PgJournal, public ::testing::WithParamInterface<Figure> {};

// The window runs with the user's number format, a decimal comma in many.
TEST_P(PgFigure, ReadsBackExactlyUnderADecimalCommaLocale) {
    PgStore store(location.target);
    // The locale must really be active, or the round trip would not run under a decimal comma.
    const testing::DecimalCommaLocale locale;
    ASSERT_TRUE(locale.active());
    SampleRow sample;
    sample.at = "2024-03-01 10:15:00";
    sample.price = GetParam().value;
    // The negated figure sends a negative number through the same path.
    sample.totalPl = -GetParam().value;
    store.putSample(sample);
    const auto stored = store.samples("2024-03-01");
    ASSERT_EQ(stored.size(), 1u);
    // Exact double equality: the stored text must read back to the very same value.
    EXPECT_EQ(stored[0].price, GetParam().value);
    EXPECT_EQ(stored[0].totalPl, -GetParam().value);
}

// 0.1 + 0.2 is 0.30000000000000004, which needs full precision to survive. 1e20 checks that a
// large magnitude loses nothing.
INSTANTIATE_TEST_SUITE_P(PgJournal, PgFigure,
                         ::testing::Values(Figure{"a price with a half", 3790.5},
                                           Figure{"funds with cents", 5000000.25},
                                           Figure{"a long fraction", 0.1 + 0.2},
                                           Figure{"a large sum", 1e20},
                                           Figure{"a whole number", 3901}),
                         NameByWhat());

TEST(JournalLocationTest, AServerAddressNeverCarriesAPassword) {
    EXPECT_THROW(parseJournalLocation("postgresql://desk:secret@db:5432/journal", {}),
                 std::invalid_argument);
    const auto loc = parseJournalLocation("postgresql://desk@db.lan:6543/journal", {});
    EXPECT_TRUE(loc.server);
    EXPECT_EQ(loc.target.value("user"), "desk");
    EXPECT_EQ(loc.target.value("host"), "db.lan");
    EXPECT_EQ(loc.target.value("port"), "6543");
    EXPECT_EQ(loc.target.value("dbname"), "journal");
    EXPECT_EQ(parseJournalLocation("", "/opt/vantrell").file, "/opt/vantrell/journal.sqlite");
    EXPECT_EQ(parseJournalLocation("/data/j.sqlite", "/opt/vantrell").file, "/data/j.sqlite");
}

}  // namespace
}  // namespace vantrell::testing
