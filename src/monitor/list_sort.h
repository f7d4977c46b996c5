#pragma once

#include <string_view>

#include "monitor/monitor_model.h"

namespace vantrell {

// Sorts a sortable list by its current sort state, as the processors do after each update.
// Lists without a sort rule are left as they are.
void refreshSort(MonitorModel& model, std::string_view listName);
// A click on a column header of a sortable list: stores the column, sorts, inverts the
// direction flag and renumbers where the list is numbered.
void onColumnClick(MonitorModel& model, std::string_view listName, int column);
// Sets every row's caption to its 1-based row number.
void renumber(ListState& list);

}  // namespace vantrell
