#pragma once

#include <string_view>
#include <vector>

namespace vantrell {

// One column of a list view: header caption and width in pixels; width 0 is a hidden column
// that still holds its data.
struct ListColumn {
    const char* header;
    int width;
};

// The columns of the six list views by list name; empty for an unknown name.
const std::vector<ListColumn>& listColumns(std::string_view listName);
// Lists whose header clicks sort them.
bool isSortableList(std::string_view listName);

}  // namespace vantrell
