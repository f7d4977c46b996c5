/*
 * Exercises a journal store's alarm handling on each backend BothJournals provides: acknowledging
 * with an outcome, undoing, noting, the history each step leaves, the state filter, schema
 * migration and pruning. handle applies one AlarmAction to a list of ids and returns how many rows
 * it changed. acknowledge is a direct form that also leaves a history entry. Some checks reopen
 * with open() to see only what was committed.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/journal/alarm_action.h"
#include "support/case_name.h"
#include "support/journal_backends.h"

namespace vantrell::testing {
namespace {

// Acknowledging, undoing and noting alarms, on both backends: they share the SQL.
class AlarmHandling : public BothJournals {
  protected:
    // Adds alarms raised at the times given; returns their ids.
    static std::vector<long long> alarms(JournalStore& store, std::vector<std::string> times) {
        // Each alarm gets equal at and lastAt and a text built from its time, so rows are told
        // apart by their times.
        std::vector<long long> ids;
        for (const auto& at : times) {
            JournalRow r;
            r.at = r.lastAt = at;
            r.kind = "churujin";
            r.text = "出入金 " + at;
            ids.push_back(store.insert(r));
        }
        return ids;
    }
    // Looks the row up in a full listing. An id that is missing throws logic_error, so the test
    // stops instead of comparing a default row.
    static JournalRow rowOf(JournalStore& store, long long id) {
        for (auto& r : store.rows({}))
            if (r.id == id) return r;
        throw std::logic_error("no row " + std::to_string(id));
    }
};

AlarmAction act(const char* action, const char* by, const char* at, const char* outcome,
                const char* note, const char* station = "desk1") {
    AlarmAction a;
    a.action = action;
    a.by = by;
    a.at = at;
    a.outcome = outcome;
    a.note = note;
    a.station = station;
    return a;
}

TEST_P(AlarmHandling, AnAcknowledgmentKeepsItsOutcomeNoteNameAndStation) {
    auto store = open();
    const auto ids = alarms(*store, {"2024-03-01 10:00:00", "2024-03-01 10:01:00"});
    const auto ack = act(kActionAcknowledge, "王五", "2024-03-01 10:05:00", kOutcomeSuspicious,
                         "同一IP三个账户");
    // The 2 is the count of rows changed, one per id.
    EXPECT_EQ(store->handle(ids, ack), 2);

    for (const long long id : ids) {
        const JournalRow r = rowOf(*store, id);
        EXPECT_EQ(r.acknowledgedAt, "2024-03-01 10:05:00");
        EXPECT_EQ(r.acknowledgedBy, "王五");
        EXPECT_EQ(r.outcome, "可疑");
        EXPECT_EQ(r.note, "同一IP三个账户");
        const auto history = open()->actions(id, {});  // committed
        ASSERT_EQ(history.size(), 1u);
        AlarmAction expected = ack;
        expected.id = history[0].id;
        expected.alarmId = id;
        // The history entry equals the action given, once its own id and the alarm id are filled
        // in.
        EXPECT_EQ(history[0], expected);
    }
    EXPECT_EQ(store->unacknowledgedOn("2024-03-01"), 0);
}

// Two desks acknowledge the same alarm: the first one's outcome stands; the second changes
// nothing and adds nothing to the history.
TEST_P(AlarmHandling, ASecondDeskNeverOverwritesTheFirstAcknowledgment) {
    auto desk1 = open();
    auto desk2 = open();
    const auto ids = alarms(*desk1, {"2024-03-01 10:00:00", "2024-03-01 10:01:00"});
    EXPECT_EQ(desk1->handle({ids[0]}, act(kActionAcknowledge, "王五", "2024-03-01 10:05:00",
                                          kOutcomeHandled, "", "desk1")),
              1);
    // Of the two ids only the second is still unacknowledged, so desk2 changes one row and leaves
    // the first as desk1 set it.
    EXPECT_EQ(desk2->handle(ids, act(kActionAcknowledge, "赵六", "2024-03-01 10:06:00",
                                     kOutcomeFalseAlarm, "", "desk2")),
              1);  // only the second alarm

    const JournalRow first = rowOf(*desk2, ids[0]);
    EXPECT_EQ(first.acknowledgedBy, "王五");
    EXPECT_EQ(first.outcome, "已处理");
    // The refused acknowledgment adds no history entry to the first alarm.
    EXPECT_EQ(desk2->actions(ids[0], {}).size(), 1u);
    EXPECT_EQ(rowOf(*desk1, ids[1]).outcome, "误报");
}

// An undo returns the row to unacknowledged with its reason as the note; it takes only
// acknowledged rows, and the row can be acknowledged again. The history keeps every step.
TEST_P(AlarmHandling, AnUndoReturnsTheRowAndTheHistoryKeepsEveryStep) {
    auto store = open();
    const long long id = alarms(*store, {"2024-03-01 10:00:00"})[0];
    const std::string before = store->changeStamp();
    // A note changes the note and the change stamp but does not acknowledge the row.
    EXPECT_EQ(store->handle({id}, act(kActionNote, "王五", "2024-03-01 10:02:00", "", "在查")), 1);
    const std::string noted = store->changeStamp();
    EXPECT_NE(noted, before);
    EXPECT_EQ(rowOf(*store, id).note, "在查");
    EXPECT_EQ(rowOf(*store, id).acknowledgedAt, "");

    // Undoing a row that was never acknowledged changes nothing and returns 0.
    EXPECT_EQ(store->handle({id}, act(kActionUnacknowledge, "王五", "2024-03-01 10:03:00", "",
                                      "未确认的不能撤销")),
              0);
    store->acknowledge({id}, "2024-03-01 10:04:00", "王五", kOutcomeNormal, "");
    const std::string acknowledged = store->changeStamp();
    EXPECT_EQ(store->handle({id}, act(kActionUnacknowledge, "赵六", "2024-03-01 10:05:00", "",
                                      "客户仍在大额出金")),
              1);
    EXPECT_NE(store->changeStamp(), acknowledged);
    JournalRow r = rowOf(*store, id);
    EXPECT_EQ(r.acknowledgedAt, "");
    EXPECT_EQ(r.acknowledgedBy, "");
    EXPECT_EQ(r.outcome, "");
    // The undo clears all three acknowledgment fields and puts its reason in the note.
    EXPECT_EQ(r.note, "客户仍在大额出金");
    EXPECT_EQ(store->unacknowledgedOn("2024-03-01"), 1);

    EXPECT_EQ(store->acknowledge({id}, "2024-03-01 10:06:00", "赵六", kOutcomeHandled, "已冻结"),
              1);
    r = rowOf(*store, id);
    EXPECT_EQ(r.acknowledgedBy, "赵六");
    EXPECT_EQ(r.outcome, "已处理");
    EXPECT_EQ(r.note, "已冻结");

    std::vector<std::string> steps;
    // substr(11) keeps the HH:MM:SS part of each stamp. An empty outcome or note leaves a double
    // or trailing space in the expected lines.
    for (const auto& a : store->actions(id, {}))
        steps.push_back(a.at.substr(11) + " " + a.by + " " + a.action + " " + a.outcome + " " +
                        a.note);
    const std::vector<std::string> expected = {
        "10:02:00 王五 note  在查", "10:04:00 王五 ack 正常 ",
        "10:05:00 赵六 unack  客户仍在大额出金", "10:06:00 赵六 ack 已处理 已冻结"};
    EXPECT_EQ(steps, expected);
}

struct Refused {
    const char* what;
    AlarmAction action;
};

// An action the journal does not take is refused before anything is written.
TEST_P(AlarmHandling, AnActionWithoutWhatItNeedsIsRefusedAndWritesNothing) {
    // Blank counts as missing: a suspicious note of one space and a note of a tab are refused like
    // empty ones.
    const Refused cases[] = {
        {"an acknowledgment without an outcome",
         act(kActionAcknowledge, "王五", "2024-03-01 10:05:00", "", "")},
        {"an outcome not among the four",
         act(kActionAcknowledge, "王五", "2024-03-01 10:05:00", "好", "")},
        {"a suspicious one without a note",
         act(kActionAcknowledge, "王五", "2024-03-01 10:05:00", kOutcomeSuspicious, " ")},
        {"an undo without a reason",
         act(kActionUnacknowledge, "王五", "2024-03-01 10:05:00", "", "")},
        {"an empty note", act(kActionNote, "王五", "2024-03-01 10:05:00", "", "\t")},
        {"an action the journal does not know",
         act("delete", "王五", "2024-03-01 10:05:00", "", "x")},
    };
    auto store = open();
    const long long id = alarms(*store, {"2024-03-01 10:00:00"})[0];
    // This acknowledgment is the only history entry, so a count of 1 after each refusal shows
    // nothing was added.
    store->acknowledge({id}, "2024-03-01 10:01:00", "值班", kOutcomeNormal, "");
    const long long fresh = alarms(*store, {"2024-03-01 10:02:00"})[0];
    const auto before = store->rows({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(store->handle({id, fresh}, c.action), std::invalid_argument);
        EXPECT_EQ(store->rows({}).size(), before.size());
        EXPECT_EQ(rowOf(*store, id).outcome, "正常");
        EXPECT_EQ(rowOf(*store, fresh).note, "");
        // An alarm id of 0 lists the history of every alarm.
        EXPECT_EQ(store->actions(0, {}).size(), 1u);
    }
}

// The state filter: 未确认, 已确认, 可疑.
TEST_P(AlarmHandling, TheStateFilterPicksRowsByHowTheyWereHandled) {
    auto store = open();
    const auto ids = alarms(*store, {"2024-03-01 10:00:00", "2024-03-01 10:01:00",
                                     "2024-03-01 10:02:00", "2024-03-01 10:03:00"});
    store->acknowledge({ids[1]}, "2024-03-01 10:05:00", "王五", kOutcomeNormal, "");
    store->acknowledge({ids[2]}, "2024-03-01 10:05:00", "王五", kOutcomeSuspicious, "查");
    store->acknowledge({ids[3]}, "2024-03-01 10:05:00", "王五", kOutcomeSuspicious, "查");
    // ids[3] was suspicious and is undone, so it counts as unacknowledged and drops out of the
    // suspicious filter.
    store->handle({ids[3]}, act(kActionUnacknowledge, "王五", "2024-03-01 10:06:00", "", "错了"));
    const struct {
        const char* name;
        AlarmState state;
        std::vector<long long> ids;  // newest first
    } cases[] = {
        {"every row", AlarmState::Any, {ids[3], ids[2], ids[1], ids[0]}},
        {"未确认", AlarmState::Unacknowledged, {ids[3], ids[0]}},
        {"已确认", AlarmState::Acknowledged, {ids[2], ids[1]}},
        {"可疑", AlarmState::Suspicious, {ids[2]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalFilter f;
        f.state = c.state;
        std::vector<long long> got;
        for (const auto& r : store->rows(f)) got.push_back(r.id);
        EXPECT_EQ(got, c.ids);
    }
}

// A journal of any older schema opens with its rows and acknowledgments, which can then be
// handled like new ones.
TEST_P(AlarmHandling, AnOlderJournalMigratesKeepingRowsAndAcknowledgments) {
    for (const int version : {1, 5, 8}) {
        SCOPED_TRACE(version);
        {
            auto store = open();
            // Clearing the rows first keeps each pass at exactly the two rows inserted below.
            exec(*store, "DELETE FROM alarms");
            // The insert names only columns the old schema has. The store goes out of scope before
            // the next open() migrates it.
            rollBackTo(*store, version);
            exec(*store,
                 "INSERT INTO alarms (at, kind, text, acknowledged_at, acknowledged_by) VALUES "
                 "('2024-02-01 09:00:00', 'dazijin', '大资金客户上线:甲', '2024-02-01 09:01:00', "
                 "'值班'), ('2024-02-01 09:02:00', 'chicang', '有数量超过10的客户乙', '', '')");
        }
        auto store = open();
        EXPECT_EQ(store->schemaVersion(), kJournalSchemaVersion);
        auto rows = store->rows({});
        ASSERT_EQ(rows.size(), 2u);
        // Rows come newest first, so rows[1] is the acknowledged 09:00 alarm.
        EXPECT_EQ(rows[1].text, "大资金客户上线:甲");
        EXPECT_EQ(rows[1].acknowledgedBy, "值班");
        // A migrated acknowledgment keeps its name but has no outcome.
        EXPECT_EQ(rows[1].outcome, "");
        EXPECT_EQ(rows[0].acknowledgedAt, "");
        // Only rows[0] changes, since rows[1] was acknowledged before the migration.
        EXPECT_EQ(store->acknowledge({rows[0].id, rows[1].id}, "2024-03-01 10:00:00", "王五",
                                     kOutcomeHandled, ""),
                  1);
        // The old acknowledgment brings no history with it; the one entry is the new
        // acknowledgment.
        EXPECT_EQ(store->actions(0, {}).size(), 1u);
        EXPECT_EQ(store->rows({})[0].outcome, "已处理");
        // The history is cleared so that the next version's count starts from zero.
        exec(*store, "DELETE FROM alarm_actions");
    }
}

// The history of the rows exported since a day, and pruning that takes a row's history with it.
TEST_P(AlarmHandling, TheHistoryGoesWithItsRows) {
    auto store = open();
    const auto ids = alarms(*store, {"2024-02-01 10:00:00", "2024-03-01 10:00:00"});
    store->acknowledge(ids, "2024-03-01 10:05:00", "王五", kOutcomeNormal, "");
    store->handle({ids[1]}, act(kActionNote, "王五", "2024-03-01 10:06:00", "", "已回电"));
    EXPECT_EQ(store->actions(0, {}).size(), 3u);
    // The day filter goes by the alarm's own time. Both rows were acknowledged on 2024-03-01, yet
    // only the history of the row raised that day comes back, oldest first.
    const auto since = store->actions(0, "2024-03-01");
    ASSERT_EQ(since.size(), 2u);
    EXPECT_EQ(since[0].alarmId, ids[1]);
    EXPECT_EQ(since[1].note, "已回电");

    // Pruning before 2024-02-15 removes one row, the February alarm, and its acknowledgment goes
    // with it.
    EXPECT_EQ(store->prune("2024-02-15", std::nullopt), 1);
    EXPECT_EQ(store->actions(0, {}).size(), 2u);
    EXPECT_TRUE(store->actions(ids[0], {}).empty());
}

INSTANTIATE_TEST_SUITE_P(PgJournal, AlarmHandling, kBothBackends, NameByWhat());

}  // namespace
}  // namespace vantrell::testing
