/*
 * Orders list rows by a rule chosen per list and column. Each row's key is read once, a stable
 * merge sort orders row indices, and the rows are moved into that order only if it differs from
 * the current one. refreshSort re-applies a list's stored column and direction after an update.
 * onColumnClick stores the clicked column, sorts, flips the direction and renumbers. Both mark the
 * list touched so it is repainted.
 */
#include "core/monitor/list_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/text_ops.h"
#include "core/monitor/cell_text.h"
#include "core/monitor/control_names.h"

namespace vantrell {
namespace {

constexpr std::string_view kMingxi = control::kPositionDetailsList;
constexpr std::string_view kZijin = control::kCustomerFundsList;
constexpr std::string_view kChurujin = control::kTransfersList;
constexpr std::string_view kWeihu = control::kAccountsList;

// How a column of a list is compared.
enum class Rule { Caption, WholeNumber, Decimal, AllEqual };

// A Caption rule orders by the row's caption whatever the column. AllEqual leaves the order as it
// is, so a list or column without a rule never moves.
Rule ruleFor(std::string_view listName, int column) {
    if (listName == kMingxi)
        return column == 3 || column == 5 || column == 8 ? Rule::WholeNumber : Rule::Caption;
    if (listName == kZijin) {
        // Column 0 has no sub-item before it to read: every row compares equal.
        if (column == 0) return Rule::AllEqual;
        return column >= 2 && column <= 10 ? Rule::WholeNumber : Rule::Caption;
    }
    if (listName == kChurujin) return column == 4 ? Rule::Decimal : Rule::Caption;
    // The accounts list sorts only by column 4 (sub-item 3), the column sortAccounts uses.
    if (listName == kWeihu) return column == 4 ? Rule::Decimal : Rule::AllEqual;
    return Rule::AllEqual;
}

std::string withoutCommas(std::string_view s) {
    std::string r(s);
    std::erase(r, ',');
    return r;
}

// Only spaces are trimmed; an all-blank text becomes empty.
std::string_view trimBlanks(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// "1,234 " reads as 1234: commas are removed first, then the surrounding spaces.
std::optional<double> wholeNumber(std::string_view text) {
    const std::string plain = withoutCommas(text);
    std::string_view s = trimBlanks(plain);
    const auto v = tryInteger(s);
    if (!v) return std::nullopt;
    return static_cast<double>(*v);
}

std::optional<double> decimalNumber(std::string_view text) {
    const auto v = tryNumber(withoutCommas(text));
    // NaN counts as not a number, so any pair containing it compares equal.
    if (!v || std::isnan(*v)) return std::nullopt;
    return v;
}

// Caption order: character codes, with a to z counted as A to Z.
std::string captionKey(std::string_view caption) {
    std::string r(caption);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// The value a row is compared by, read once per sort.
struct SortKey {
    std::string text;
    std::optional<double> number;
};

std::string_view cell(const ListRow& row, int column) {
    if (column == 0) return row.caption;
    const auto i = static_cast<std::size_t>(column - 1);
    return i < row.subItems.size() ? std::string_view(row.subItems[i]) : std::string_view();
}

SortKey keyOf(Rule rule, const ListRow& row, int column) {
    switch (rule) {
        case Rule::Caption:
            return {captionKey(row.caption), std::nullopt};
        case Rule::WholeNumber:
            return {{}, wholeNumber(cell(row, column))};
        case Rule::Decimal:
            return {{}, decimalNumber(cell(row, column))};
        case Rule::AllEqual:
            break;
    }
    return {};
}

int compareKeys(Rule rule, const SortKey& a, const SortKey& b) {
    switch (rule) {
        case Rule::Caption:
            return a.text < b.text ? -1 : (b.text < a.text ? 1 : 0);
        case Rule::WholeNumber:
        case Rule::Decimal:
            // A cell that is not a number makes the pair equal.
            if (!a.number || !b.number) return 0;
            return *a.number < *b.number ? -1 : (*b.number < *a.number ? 1 : 0);
        case Rule::AllEqual:
            break;
    }
    return 0;
}

// A stable merge sort of the row order. Unlike std::sort it stays well defined when "not a
// number compares equal" makes the rule intransitive.
template <class Cmp>
void mergeSort(std::vector<std::size_t>& order, Cmp cmp) {
    std::vector<std::size_t> buf(order.size());
    // Sorts bottom-up. Each pass merges neighbouring runs of length width into runs of twice that
    // length in buf, then swaps; 5 rows take passes of width 1, 2 and 4. Every slot of buf is
    // written in each pass, so stale contents left by the swap never survive.
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        for (std::size_t lo = 0; lo < order.size(); lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, order.size());
            const std::size_t hi = std::min(lo + 2 * width, order.size());
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                buf[k++] = cmp(order[j], order[i]) < 0 ? order[j++] : order[i++];
            while (i < mid) buf[k++] = order[i++];
            while (j < hi) buf[k++] = order[j++];
        }
        order.swap(buf);
    }
}

void sortByRule(std::vector<ListRow>& rows, Rule rule, int column, bool ascending) {
    if (rule == Rule::AllEqual || rows.size() < 2) return;
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows) keys.push_back(keyOf(rule, row, column));
    const auto cmp = [&](std::size_t a, std::size_t b) {
        const int c = compareKeys(rule, keys[a], keys[b]);
        // Descending only negates the comparison, so ties still keep their order.
        return ascending ? c : -c;
    };
    // A refresh mostly finds the rows in order already. When every key is comparable the rule is
    // a strict weak order, and rows in order pair by pair are sorted: the stable sort keeps them.
    if (rule == Rule::Caption ||
        std::all_of(keys.begin(), keys.end(), [](const SortKey& k) { return k.number; })) {
        bool inOrder = true;
        for (std::size_t i = 1; i < rows.size() && inOrder; ++i) inOrder = cmp(i, i - 1) >= 0;
        if (inOrder) return;
    }
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    mergeSort(order, cmp);
    bool moved = false;
    // If the order is unchanged, the rows are left untouched and nothing is moved.
    for (std::size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != i;
    if (!moved) return;
    std::vector<ListRow> sorted;
    sorted.reserve(rows.size());
    for (auto i : order) sorted.push_back(std::move(rows[i]));
    rows.swap(sorted);
}

bool clickSortable(std::string_view listName) {
    // The accounts list is not here: a header click leaves it alone and it keeps its fixed order.
    return listName == kMingxi || listName == kZijin || listName == kChurujin;
}

}  // namespace

SortState initialSortState(std::string_view listName) {
    // Position details start on column 8, customer funds and transfers on column 4, all
    // descending; other lists get column 0.
    if (listName == kMingxi) return {8, false};
    if (listName == kZijin || listName == kChurujin) return {4, false};
    return {};
}

void sortRows(std::string_view listName, std::vector<ListRow>& rows, int column, bool ascending) {
    sortByRule(rows, ruleFor(listName, column), column, ascending);
}

void sortAccounts(std::vector<ListRow>& rows) { sortByRule(rows, Rule::Decimal, 4, false); }

void refreshSort(MonitorModel& model, std::string_view listName) {
    auto& list = model.list(listName);
    if (listName == kWeihu) {
        sortAccounts(list.rows);
    } else if (clickSortable(listName)) {
        // The list is marked touched even when no row moved.
        sortRows(listName, list.rows, list.sort.column, isAscending(list.sort));
    } else {
        return;
    }
    model.touchList(listName);
}

void onColumnClick(MonitorModel& model, std::string_view listName, int column) {
    if (!clickSortable(listName)) return;
    auto& list = model.list(listName);
    list.sort.column = column;
    // The sort uses the direction before the flip. From the initial state the first click sorts
    // descending and the second ascending, even if the second click is on a different column.
    sortRows(listName, list.rows, column, isAscending(list.sort));
    list.sort.flag = !list.sort.flag;
    // Transfer rows keep their captions through the sort.
    if (listName != kChurujin) renumber(list);
    model.touchList(listName);
}

void renumber(ListState& list) {
    int n = 0;
    for (auto& row : list.rows) row.caption = std::to_string(++n);
}

}  // namespace vantrell
