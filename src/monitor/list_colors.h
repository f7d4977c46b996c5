#pragma once

#include <optional>
#include <string_view>

#include "monitor/monitor_model.h"
#include "shell/settings_store.h"

namespace vantrell {

// How one cell of a list is drawn; empty members keep the list's default.
struct CellStyle {
    std::optional<Rgb> background;
    std::optional<Rgb> foreground;
};

// The colour rules of the lists, from the row and the settings of this moment. column 0 is the
// caption, column i + 1 sub-item i.
CellStyle cellStyle(std::string_view listName, const ListRow& row, int column,
                    const SettingsStore& settings);

}  // namespace vantrell
