/*
 * Implements JournalStore's silence methods. They run the statements of silence_sql through select
 * and execute and map each result row, by position, to a SilenceRow.
 */
#include <string>
#include <vector>

#include "core/journal/journal_store.h"
#include "core/journal/silence_sql.h"

namespace vantrell {
namespace {

std::vector<SilenceRow> silenceRows(const std::vector<std::vector<std::string>>& found) {
    std::vector<SilenceRow> out;
    out.reserve(found.size());
    for (const auto& c : found) {
        // A short row throws, and the first column must parse as a number or std::stoll throws.
        if (c.size() < static_cast<std::size_t>(silence_sql::kColumnCount))
            throw JournalError("silences: a row lacks columns");
        out.push_back({std::stoll(c[0]), c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9],
                       c[10], c[11], c[12], c[13], c[14], c[15], c[16], c[17]});
    }
    return out;
}

}  // namespace

long long JournalStore::addSilence(const SilenceRow& r) {
    checkSilence(r);
    const bool weekly = r.weekly();
    const auto added =
        select(silence_sql::kAdd,
               {r.kind, r.customer, r.ip, weekly ? "" : r.startsAt, weekly ? "" : r.endsAt,
                r.weekdays, weekly ? r.dailyFrom : "", weekly ? r.dailyTo : "", r.reason,
                r.createdBy, r.station, r.createdAt});
    // The insert returns the new id as the first cell of its first row.
    if (added.empty() || added[0].empty()) throw JournalError("silences: no id returned");
    return std::stoll(added[0][0]);
}

std::vector<SilenceRow> JournalStore::activeSilences(const std::string& now) {
    return silenceRows(
        select(std::string("SELECT ") + silence_sql::kColumns + silence_sql::kActiveWhere, {now}));
}

std::vector<SilenceRow> JournalStore::endedSilences(const std::string& since,
                                                    const std::string& now) {
    return silenceRows(select(
        std::string("SELECT ") + silence_sql::kColumns + silence_sql::kEndedWhere, {since, now}));
}

bool JournalStore::endSilence(long long id, const std::string& at) {
    // True only when a row was changed; an unknown id gives false.
    return execute(silence_sql::kEnd, {at, std::to_string(id)}) > 0;
}

}  // namespace vantrell
