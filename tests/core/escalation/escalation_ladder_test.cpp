/*
 * Checks EscalationLadder when several monitors share one alarm journal. Each pass reads the
 * journal at the test clock's time. An unacknowledged alarm of a covered kind gets a group chat
 * message mentioning kMention after five minutes and an SMS to kPhone after fifteen, and each step
 * taken is written to alarm_actions. The tests expect each step to happen once whatever the order
 * of passes, with reads that overlap and across restarts. An acknowledgment made after a step must
 * be echoed once to the chat, and rows of the same kind and text from different stations within a
 * minute count as one alarm.
 */
#include "core/escalation/escalation_ladder.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "support/faulty_journal_store.h"
#include "support/journal_backends.h"
#include "support/journal_test_util.h"

namespace vantrell::testing {
namespace {

const std::string kMention = "13800000000";
const std::string kPhone = "13900000000";
const std::string kDeposit = "客户10086入金100万";

// Every monitor uses this ladder: four kinds covered, a chat message with a mention after 5
// minutes, and an SMS after 15.
EscalationSettings ladderSettings() {
    EscalationSettings s;
    s.on = true;
    s.kinds = {"churujin", "dazijin", "chicang", "zhongduan"};
    s.after1Minutes = 5;
    s.mention1 = {kMention};
    s.after2Minutes = 15;
    s.sms2 = kPhone;
    return s;
}

// One monitor of the desk: its connection to the journal, its ladder, and what it sent.
struct Monitor {
    // ladder is the last member declared, so chat, sms and store are built before it receives
    // &chat and the lambda. Because the lambda captures this, a Monitor must not be moved or
    // copied once built.
    Monitor(std::unique_ptr<JournalStore> s, const std::string& station)
        : store(std::move(s)),
          ladder(ladderSettings(), station,
                 {&chat,
                  [this](const std::string& phone, const std::string& text) {
                      sms.push_back(phone + " " + text);
                      // Returns an empty string for every message; with that, the journal records
                      // the SMS as sent, as the first test checks.
                      return std::string();
                  },
                  {}}) {}
    void pass() { ladder.pass(*store); }
    std::vector<std::string> chatTexts() const {
        std::vector<std::string> out;
        for (const auto& e : chat.events) out.push_back(e.text);
        return out;
    }

    RecordingAlarmSink chat;
    std::vector<std::string> sms;
    std::unique_ptr<JournalStore> store;
    EscalationLadder ladder;
};

// A connection whose next read lets another monitor act before the reader goes on: both read
// the journal before either claims.
class StaleReadStore : public FaultyJournalStore {
  public:
    explicit StaleReadStore(std::unique_ptr<JournalStore> inner)
        : FaultyJournalStore(std::move(inner), faults_) {}
    // Runs the pending afterRead after the rows are read but before they are returned, so another
    // monitor passes in between. std::exchange clears it, so it runs only once.
    std::vector<std::vector<std::string>> select(const std::string& sql,
                                                 const std::vector<std::string>& params) override {
        auto rows = FaultyJournalStore::select(sql, params);
        if (auto then = std::exchange(afterRead, {})) then();
        return rows;
    }
    std::function<void()> afterRead;

  private:
    JournalFaults faults_;
};

// The ladder of stations sharing one journal, on both backends; the clock stands at 12:00 when
// the alarms are raised.
class Escalation : public BothJournals {
  protected:
    // Each monitor gets its own connection from open(), all to the one journal the test shares.
    std::unique_ptr<Monitor> monitor(const std::string& station) {
        return std::make_unique<Monitor>(open(), station);
    }
    long long raise(JournalStore& store, const std::string& at, const std::string& station,
                    const std::string& kind = "churujin", const std::string& text = kDeposit) {
        JournalRow r;
        r.at = at;
        r.kind = kind;
        r.text = text;
        r.customer = "10086";
        r.station = station;
        // Returns the id the journal gave the row; the customer is always 10086.
        return store.insert(r);
    }
    // Sets the clock to hour:minute:second on the day the alarms are raised.
    void at(int hour, int minute, int second = 0) { clock.set({2024, 3, 1, hour, minute, second}); }
    // Each monitor passes once, in order.
    static void passAll(const std::vector<Monitor*>& monitors) {
        for (auto* m : monitors) m->pass();
    }
    static std::vector<std::string> allChat(const std::vector<Monitor*>& monitors) {
        std::vector<std::string> out;
        for (auto* m : monitors)
            for (const auto& t : m->chatTexts()) out.push_back(t);
        return out;
    }
    static std::vector<std::string> allSms(const std::vector<Monitor*>& monitors) {
        std::vector<std::string> out;
        for (auto* m : monitors) out.insert(out.end(), m->sms.begin(), m->sms.end());
        return out;
    }
    // Lists the alarm_actions rows in the order written, each as "alarm_id action station note".
    static std::vector<std::string> actions(JournalStore& store) {
        std::vector<std::string> out;
        for (const auto& r : store.select(
                 "SELECT alarm_id, action, station, note FROM alarm_actions ORDER BY id", {}))
            out.push_back(r[0] + " " + r[1] + " " + r[2] + " " + r[3]);
        return out;
    }
};

TEST_P(Escalation, TwoMonitorsTakeEachStepOnceForTheAlarmBothRaised) {
    auto a = monitor("desk-a");
    auto b = monitor("desk-b");
    const long long first = raise(*a->store, "2024-03-01 12:00:00", "desk-a");
    raise(*b->store, "2024-03-01 12:00:40", "desk-b");
    const std::vector<Monitor*> both{a.get(), b.get()};

    // At 4 minutes 59 seconds after the first alarm, step one is not yet due.
    at(12, 4, 59);
    passAll(both);
    EXPECT_TRUE(allChat(both).empty());
    at(12, 5, 40);
    // Both monitors pass twice, in both orders. The two rows come from two stations 40 seconds
    // apart and must give only one chat message in all.
    passAll({b.get(), a.get()});
    passAll(both);
    // Minutes are counted from the first row at 12:00:00, so at 12:05:40 the message reads 5.
    EXPECT_EQ(allChat(both), std::vector<std::string>{"未确认 5 分钟:" + kDeposit});
    EXPECT_TRUE(allSms(both).empty());
    // Either monitor may have sent the message, depending on which claimed the step first.
    const auto& told = a->chat.events.empty() ? b->chat.events.front() : a->chat.events.front();
    EXPECT_EQ(told.mention, std::vector<std::string>{kMention});
    EXPECT_EQ(told.kind, "churujin");

    at(12, 15, 0);
    passAll(both);
    passAll({b.get(), a.get()});
    EXPECT_EQ(allSms(both), std::vector<std::string>{kPhone + " 未确认 15 分钟:" + kDeposit});
    EXPECT_EQ(allChat(both).size(), 1u);
    const auto done = actions(*a->store);
    ASSERT_EQ(done.size(), 2u);
    // The escalate row names the first alarm's id and one of the two stations.
    EXPECT_EQ(done[0].rfind(std::to_string(first) + " escalate desk-", 0), 0u) << done[0];
    EXPECT_NE(done[0].find("群消息 @" + kMention), std::string::npos) << done[0];
    EXPECT_NE(done[1].find("短信 " + kPhone + ": sent"), std::string::npos) << done[1];
}

TEST_P(Escalation, TwoMonitorsThatReadAtOnceTakeEachStepOnce) {
    auto a = monitor("desk-a");
    auto stale = std::make_unique<StaleReadStore>(open());
    StaleReadStore& reads = *stale;
    Monitor b(std::move(stale), "desk-b");
    const long long id = raise(*a->store, "2024-03-01 12:00:00", "desk-a");
    raise(*a->store, "2024-03-01 12:00:30", "desk-b");
    const auto bothPass = [&] {
        // Each of b's reads lets a take a whole pass before b acts on what it read, so both decide
        // from the same journal state.
        reads.afterRead = [&] { a->pass(); };
        b.pass();
    };
    at(12, 5, 0);
    bothPass();
    at(12, 15, 0);
    bothPass();
    // The alarm is acknowledged at 12:16, after both steps; a later pass echoes it once.
    a->store->acknowledge({id}, "2024-03-01 12:16:00", "王五");
    at(12, 17, 0);
    bothPass();

    // No outcome was written, and the echo shows 正常.
    EXPECT_EQ(allChat({a.get(), &b}),
              (std::vector<std::string>{"未确认 5 分钟:" + kDeposit,
                                        "已确认:" + kDeposit + " by 王五 (正常)"}));
    EXPECT_EQ(allSms({a.get(), &b}),
              std::vector<std::string>{kPhone + " 未确认 15 分钟:" + kDeposit});
}

TEST_P(Escalation, ARestartInTheMiddleOfTheLadderTakesStepTwoOnce) {
    auto a = monitor("desk-a");
    raise(*a->store, "2024-03-01 12:00:00", "desk-a");
    at(12, 5, 0);
    a->pass();
    ASSERT_EQ(a->chat.events.size(), 1u);
    // Destroying the monitor stands for a restart, so what was already done must come from the
    // journal.
    a.reset();

    auto restarted = monitor("desk-a");
    // At 12:05 step one is already in the journal, so the new monitor sends nothing.
    restarted->pass();
    at(12, 15, 0);
    restarted->pass();
    restarted->pass();
    auto again = monitor("desk-a");
    // A third monitor finds both steps already done.
    again->pass();
    EXPECT_TRUE(restarted->chat.events.empty());
    EXPECT_TRUE(again->chat.events.empty());
    EXPECT_EQ(restarted->sms, std::vector<std::string>{kPhone + " 未确认 15 分钟:" + kDeposit});
    EXPECT_TRUE(again->sms.empty());
}

TEST_P(Escalation, AStepThatCameDueWhileNoMonitorRanIsTakenAtTheStart) {
    auto a = monitor("desk-a");
    raise(*a->store, "2024-03-01 12:00:00", "desk-a");
    // At forty minutes both steps are due at once; the first pass takes both, and the second finds
    // nothing left.
    at(12, 40, 0);
    a->pass();
    a->pass();
    EXPECT_EQ(a->chatTexts(), std::vector<std::string>{"未确认 40 分钟:" + kDeposit});
    EXPECT_EQ(a->sms, std::vector<std::string>{kPhone + " 未确认 40 分钟:" + kDeposit});
}

// An alarm a silence kept quiet is not escalated either, while a loud one beside it is.
TEST_P(Escalation, ASilencedAlarmIsNeverEscalated) {
    auto a = monitor("desk-a");
    JournalRow quiet;
    quiet.at = "2024-03-01 12:00:00";
    quiet.kind = "chicang";
    quiet.text = "有数量超过10的客户甲";
    quiet.station = "desk-a";
    // chicang is a covered kind, so only the non-zero silencedBy keeps this row from being
    // escalated.
    quiet.silencedBy = 3;
    a->store->insert(quiet);
    raise(*a->store, "2024-03-01 12:00:00", "desk-a");
    at(12, 40, 0);
    a->pass();
    EXPECT_EQ(a->chatTexts(), std::vector<std::string>{"未确认 40 分钟:" + kDeposit});
    EXPECT_EQ(a->sms, std::vector<std::string>{kPhone + " 未确认 40 分钟:" + kDeposit});
}

TEST_P(Escalation, AnAcknowledgmentStopsTheLadderAndIsEchoedOnce) {
    auto a = monitor("desk-a");
    auto b = monitor("desk-b");
    raise(*a->store, "2024-03-01 12:00:00", "desk-a");
    const long long second = raise(*b->store, "2024-03-01 12:00:30", "desk-b");
    const std::vector<Monitor*> both{a.get(), b.get()};
    at(12, 6, 0);
    passAll(both);
    ASSERT_EQ(allChat(both).size(), 1u);

    // The other station's row of the same alarm is acknowledged.
    b->store->acknowledge({second}, "2024-03-01 12:07:00", "王五");
    // The outcome is written on that row, and the echo carries it.
    b->store->execute("UPDATE alarms SET outcome = ?1 WHERE id = ?2",
                      {"已处理", std::to_string(second)});
    at(12, 8, 0);
    passAll({b.get(), a.get()});
    // Acknowledging desk-b's row ends the ladder for the alarm both rows make, and passes in both
    // orders echo it only once.
    passAll(both);
    at(12, 30, 0);
    // At 12:30 step two would have been due, but no SMS goes out.
    passAll(both);

    EXPECT_EQ(allChat(both),
              (std::vector<std::string>{"未确认 6 分钟:" + kDeposit,
                                        "已确认:" + kDeposit + " by 王五 (已处理)"}));
    EXPECT_TRUE(allSms(both).empty());
}

TEST_P(Escalation, AnAlarmAcknowledgedBeforeAnyStepIsNeitherEscalatedNorEchoed) {
    auto a = monitor("desk-a");
    const long long id = raise(*a->store, "2024-03-01 12:00:00", "desk-a");
    // The alarm is acknowledged at 12:01, before step one, so at 12:30 nothing is sent and nothing
    // is echoed.
    a->store->acknowledge({id}, "2024-03-01 12:01:00", "王五");
    at(12, 30, 0);
    a->pass();
    EXPECT_TRUE(a->chat.events.empty());
    EXPECT_TRUE(a->sms.empty());
}

struct Raised {
    const char* at;
    const char* station;
    const char* kind;
    const char* text;
};

struct CountCase {
    const char* what;
    std::vector<Raised> raised;
    std::size_t alarms;  // escalated by 12:30, each once to the group chat and once by SMS
};

// By these rows, two rows make one alarm only when kind and text match, the stations differ, and
// they are at most one minute apart. Four rows from two stations, each station firing twice, count
// as two alarms, not one.
const CountCase kCountCases[] = {
    {"TwoStationsWithinAMinuteAreOneAlarm",
     {{"12:00:00", "desk-a", "churujin", "t"}, {"12:01:00", "desk-b", "churujin", "t"}},
     1},
    {"TwoStationsMoreThanAMinuteApartAreTwo",
     {{"12:00:00", "desk-a", "churujin", "t"}, {"12:01:01", "desk-b", "churujin", "t"}},
     2},
    {"OneStationTwiceWithinAMinuteIsTwo",
     {{"12:00:00", "desk-a", "churujin", "t"}, {"12:00:10", "desk-a", "churujin", "t"}},
     2},
    {"TwoPairsOfTwoStationsAreTwo",
     {{"12:00:00", "desk-a", "churujin", "t"},
      {"12:00:05", "desk-a", "churujin", "t"},
      {"12:00:20", "desk-b", "churujin", "t"},
      {"12:00:25", "desk-b", "churujin", "t"}},
     2},
    {"AnotherTextIsAnotherAlarm",
     {{"12:00:00", "desk-a", "churujin", "t"}, {"12:00:10", "desk-b", "churujin", "u"}},
     2},
    {"AnotherKindIsAnotherAlarm",
     {{"12:00:00", "desk-a", "churujin", "t"}, {"12:00:10", "desk-b", "dazijin", "t"}},
     2},
    {"AKindNotCoveredIsNotEscalated", {{"12:00:00", "desk-a", "gaodian", "t"}}, 0},
    {"TheInterruptionIsCovered", {{"12:00:00", "desk-a", "zhongduan", "t"}}, 1},
    {"AnAlarmOfYesterdayMorningIsHistory", {{"2024-02-29 11:00:00", "desk-a", "churujin", "t"}}, 0},
};

TEST_P(Escalation, CountsTheAlarmsAsADeskDoes) {
    auto a = monitor("desk-a");
    auto b = monitor("desk-b");
    for (const auto& c : kCountCases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty alarms table and empty sent lists, on the same two
        // monitors.
        a->store->execute("DELETE FROM alarms", {});
        a->chat.events.clear();
        b->chat.events.clear();
        a->sms.clear();
        b->sms.clear();
        for (const auto& r : c.raised) {
            // An 8-character value is a time of day on the test day; anything longer is a full
            // timestamp, as for the row of the day before.
            const std::string when = std::string(r.at).size() == 8
                                         ? std::string("2024-03-01 ") + r.at
                                         : std::string(r.at);
            raise(*a->store, when, r.station, r.kind, r.text);
        }
        at(12, 30, 0);
        // Passing in both orders checks that neither monitor repeats a step the other already
        // took.
        passAll({a.get(), b.get()});
        passAll({b.get(), a.get()});
        EXPECT_EQ(allChat({a.get(), b.get()}).size(), c.alarms);
        EXPECT_EQ(allSms({a.get(), b.get()}).size(), c.alarms);
    }
}

// Runs every Escalation test once on each journal backend in kBothBackends.
INSTANTIATE_TEST_SUITE_P(Backends, Escalation, kBothBackends);

}  // namespace
}  // namespace vantrell::testing
