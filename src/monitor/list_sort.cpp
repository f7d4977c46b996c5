#include "monitor/list_sort.h"

#include <string>

namespace vantrell {

void refreshSort(MonitorModel& model, std::string_view listName) {
    // The compare rules of the sortable lists come with the list presentation.
    model.touchList(listName);
}

void onColumnClick(MonitorModel& model, std::string_view listName, int column) {
    model.list(listName).sort.column = column;
    model.touchList(listName);
}

void renumber(ListState& list) {
    int n = 0;
    for (auto& row : list.rows) row.caption = std::to_string(++n);
}

}  // namespace vantrell
