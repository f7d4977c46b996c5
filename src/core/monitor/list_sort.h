#pragma once

#include <string_view>
#include <vector>

#include "core/monitor/monitor_model.h"

namespace vantrell {

// Sort direction held in SortState::flag: false is descending (larger values first), the state
// every sortable list starts in; true is ascending.
inline bool isAscending(const SortState& s) { return s.flag; }

// The sort state a list starts with: the column last sorted by before any click, descending.
SortState initialSortState(std::string_view listName);

// Sorts a sortable list by its current sort state, as the processors do after each update.
// ListView_kehuweihu is always ordered by available funds, largest first. Lists without a sort
// rule are left as they are.
void refreshSort(MonitorModel& model, std::string_view listName);
// A click on a column header of a sortable list: stores the column, sorts, inverts the
// direction flag and renumbers where the list is numbered.
void onColumnClick(MonitorModel& model, std::string_view listName, int column);
// Sets every row's caption to its 1-based row number.
void renumber(ListState& list);

// Sorts rows by column (0 the caption, i + 1 sub-item i) with the compare rule of the named
// list. Equal rows keep their order.
void sortRows(std::string_view listName, std::vector<ListRow>& rows, int column, bool ascending);
// The accounts list's order: available funds (sub-item 3) as numbers, largest first.
void sortAccounts(std::vector<ListRow>& rows);

}  // namespace vantrell
