/*
 * Reads the accounts table answer into five-text records, merges them into the accounts list and
 * writes the account counts. parseAccountRow walks each row piece forward through its cells.
 * processAccounts fills an empty list outright and counts every record. A filled list is instead
 * updated by record key, and newly counted rows are added to the counts already shown. The list is
 * then sorted, renumbered and marked changed.
 */
#include "core/monitor/processors/accounts.h"

#include <cstdint>

#include "core/base/clock.h"
#include "core/base/text_ops.h"
#include "core/monitor/cell_text.h"
#include "core/monitor/control_names.h"
#include "core/monitor/figures.h"
#include "core/monitor/keyed_rows.h"
#include "core/monitor/list_sort.h"

namespace vantrell {
namespace {

constexpr const char* kList = control::kAccountsList;
constexpr std::size_t kKeyItem = 4;
constexpr std::size_t kRecordTexts = 5;
constexpr std::size_t kCut = 20;

constexpr std::string_view kK = "recordKey=\"";
constexpr std::string_view kT = "title=\"";
constexpr std::string_view kQ = "\"";
constexpr std::string_view kN =
    "<td style=\"text-align:left;overflow:hidden;text-overflow:ellipsis\"  width=\"4%\"  title=\"";
constexpr std::string_view kO =
    "<td style=\"text-align:left;overflow:hidden;text-overflow:ellipsis\"  width=\"5%\"  title=\"";
constexpr std::string_view kL = "<td style=\"text-align:left;\"  width=\"5%\"   >";
constexpr std::string_view kR = "<td style=\"text-align:right;\"  width=\"5%\"   >";

// The first n characters (code points) of a UTF-8 text.
std::string firstChars(const std::string& s, std::size_t n) {
    // i is a byte offset, and each step moves past one lead byte and its continuation bytes. For
    // "白银" (three bytes a character), n = 1 keeps the first three bytes, and an n past the end
    // keeps the whole text.
    std::size_t i = 0;
    for (; i < s.size() && n > 0; --n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return s.substr(0, i);
}

std::int64_t countOf(const MonitorModel& m, Figure figure) {
    // Reads a count back from the shown figure: "12人" gives 12.
    return toInteger(removeAll(m.text(figure), "人"));
}

}  // namespace

std::vector<std::string> parseAccountRow(std::string_view piece) {
    std::vector<std::string> record(kRecordTexts);
    // The key is searched in the whole piece, but the other cells are read in table order from s,
    // which each advancePast moves forward. Reordering these steps would read the wrong cells.
    record[4] = std::string(getSubstr(piece, kK, kQ));
    std::string_view s = piece;
    advancePast(s, kN, kCut);
    record[0] = std::string(getSubstr(s, kT, kQ));
    advancePast(s, kO, kCut);
    record[1] = std::string(getSubstr(s, kT, kQ));
    for (int i = 0; i < 3; ++i) advancePast(s, kL, kCut);
    // Only the date part of the third left-aligned cell is kept, which the starts_with checks
    // below rely on.
    record[2] = firstChars(cellText(s), 10);
    advancePast(s, kR, kCut);
    record[3] = cellText(s);
    return record;
}

void processAccounts(MonitorEnv& env, const AccountsResult& accounts) {
    const std::vector<std::string>& pieces = accounts.rowPieces;
    // No row piece at all: no table body (a login page after the session expired). The list
    // and the counts stay as they are rather than showing a negative total.
    if (pieces.empty()) return;

    // Four pieces give three rows. The total written below is this count, not the size of the
    // list.
    const std::size_t rows = pieces.size() - 1;  // the last piece follows the final row
    std::vector<RowTexts> records;
    records.reserve(rows);
    for (std::size_t i = 0; i < rows; ++i) records.push_back(parseAccountRow(pieces[i]));

    const auto now = Clock::instance().now();
    const std::string today = formatDate(now);
    const std::string month = formatMonth(now);
    auto& list = env.model.list(kList);
    std::int64_t todayCount = 0;
    std::int64_t monthCount = 0;
    const auto count = [&](const RowTexts& r) {
        if (r[2].starts_with(today)) ++todayCount;
        if (r[2].starts_with(month)) ++monthCount;
    };

    if (list.rows.empty()) {
        for (const auto& r : records) {
            appendRow(list, r);
            count(r);
        }
    } else {
        // The shown counts are the base, and count adds the rows updateOrAppend hands to it. The
        // pointers into records stay valid because records is not changed afterwards.
        todayCount = countOf(env.model, Figure::AccountsToday);
        monthCount = countOf(env.model, Figure::AccountsThisMonth);
        std::vector<const RowTexts*> incoming;
        incoming.reserve(records.size());
        for (const auto& r : records) incoming.push_back(&r);
        updateOrAppend(list, incoming, kKeyItem, kRecordTexts, count);
    }
    // Renumbering comes after sorting so the captions follow the new order.
    sortAccounts(list.rows);
    renumber(list);
    env.model.touchList(kList);

    env.model.setText(Figure::AccountsTotal, std::to_string(rows) + "人");
    env.model.setText(Figure::AccountsToday, std::to_string(todayCount) + "人");
    env.model.setText(Figure::AccountsThisMonth, std::to_string(monthCount) + "人");
}

}  // namespace vantrell
