/*
 * Holds the JournalStore helpers that need no backend code of their own: they build statements
 * from journal_sql and run them through the virtual handle, execute and select, so each backend
 * supplies only those.
 */
#include "core/journal/journal_store.h"

#include <utility>

#include "core/journal/journal_sql.h"

namespace vantrell {

long long JournalStore::acknowledge(const std::vector<long long>& ids, const std::string& at,
                                    const std::string& by, const std::string& outcome,
                                    const std::string& note) {
    AlarmAction a;
    a.at = at;
    a.by = by;
    a.action = kActionAcknowledge;
    a.outcome = outcome;
    a.note = note;
    return handle(ids, a);
}

void JournalStore::addChange(const SettingChange& c) {
    execute(journal_sql::kAddChange,
            {c.at, c.by, c.station, c.section, c.setting, c.oldValue, c.newValue});
}

std::vector<SettingChange> JournalStore::changes(const std::string& day) {
    const auto q = journal_sql::changes(day);
    std::vector<SettingChange> out;
    for (auto& r : select(q.sql, q.params)) {
        // select returns every column as text, so the id is parsed back with stoll; fields are
        // taken by position, so the column order of journal_sql::changes must match
        // SettingChange's members.
        out.push_back({std::stoll(r.at(0)), std::move(r.at(1)), std::move(r.at(2)),
                       std::move(r.at(3)), std::move(r.at(4)), std::move(r.at(5)),
                       std::move(r.at(6)), std::move(r.at(7))});
    }
    return out;
}

}  // namespace vantrell
