/*
 * Checks the journal's log of setting changes on each backend. Every field of a change comes back,
 * newest first, a day filter takes whole days, and an older journal gains the table on open.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/journal/setting_change.h"
#include "support/case_name.h"
#include "support/journal_backends.h"

namespace vantrell::testing {
namespace {

// The changes to the settings, kept on both backends: they share the SQL.
class ChangeLogJournal : public BothJournals {};

// Section is always config here; only the other fields vary per change.
SettingChange change(const char* at, const char* by, const char* station, const char* setting,
                     const char* old, const char* now) {
    SettingChange c;
    c.at = at;
    c.by = by;
    c.station = station;
    c.section = "config";
    c.setting = setting;
    c.oldValue = old;
    c.newValue = now;
    return c;
}

std::vector<std::string> settingsOf(const std::vector<SettingChange>& rows) {
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(r.setting);
    return out;
}

TEST_P(ChangeLogJournal, KeepsEachChangeAndListsTheNewestFirst) {
    auto store = open();
    const std::vector<SettingChange> added = {
        change("2024-03-01 09:00:00", "王五", "desk1", "dzbjingbao", "5", "8"),
        change("2024-03-01 23:59:59", "李四", "desk2", "smspassword", "***", "***"),
        change("2024-03-02 00:00:00", "王五", "desk1", "ipyujing", "", "北京"),
    };
    for (const auto& c : added) store->addChange(c);

    const auto all = open()->changes({});  // committed, seen by another connection
    ASSERT_EQ(all.size(), 3u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // added is oldest first and the listing newest first, so entry i matches added read
        // backwards, with the stored id copied over.
        SettingChange expected = added[added.size() - 1 - i];
        expected.id = all[i].id;
        EXPECT_EQ(all[i], expected);
    }
    // Ids grow with each add, so newest first means descending ids.
    EXPECT_GT(all[0].id, all[1].id);
    EXPECT_GT(all[1].id, all[2].id);
}

struct DayCase {
    const char* what;
    const char* day;
    std::vector<std::string> settings;
};

// A change at 23:59:59 belongs to its own day and one at midnight to the next; an empty day means
// every change.
const DayCase kDays[] = {
    {"the first day, its last second included", "2024-03-01", {"smspassword", "dzbjingbao"}},
    {"the next day, from midnight", "2024-03-02", {"ipyujing"}},
    {"a day without changes", "2024-02-29", {}},
    {"every day", "", {"ipyujing", "smspassword", "dzbjingbao"}},
};

TEST_P(ChangeLogJournal, ListsTheChangesOfADay) {
    auto store = open();
    store->addChange(change("2024-03-01 09:00:00", "王五", "desk1", "dzbjingbao", "5", "8"));
    store->addChange(change("2024-03-01 23:59:59", "李四", "desk2", "smspassword", "", "***"));
    store->addChange(change("2024-03-02 00:00:00", "王五", "desk1", "ipyujing", "", "北京"));
    for (const auto& d : kDays) {
        SCOPED_TRACE(d.what);
        EXPECT_EQ(settingsOf(store->changes(d.day)), d.settings);
    }
}

TEST_P(ChangeLogJournal, AJournalOfAnOlderSchemaGainsTheTable) {
    {
        auto store = open();
        // Rolling back to 8 and reopening migrates to the current version, giving an empty table
        // that takes changes at once.
        rollBackTo(*store, 8);
    }
    auto store = open();
    EXPECT_EQ(store->schemaVersion(), kJournalSchemaVersion);
    EXPECT_TRUE(store->changes({}).empty());
    store->addChange(change("2024-03-01 09:00:00", "王五", "desk1", "dzbjingbao", "5", "8"));
    EXPECT_EQ(settingsOf(store->changes("2024-03-01")), std::vector<std::string>{"dzbjingbao"});
}

INSTANTIATE_TEST_SUITE_P(PgJournal, ChangeLogJournal, kBothBackends, NameByWhat());

}  // namespace
}  // namespace vantrell::testing
