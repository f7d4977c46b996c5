#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/monitor/colors.h"
#include "core/monitor/monitor_model.h"
#include "core/settings/settings_store.h"

namespace vantrell {

// How one cell of a list is drawn; empty members keep the list's default (window colour
// background, window-text colour text).
struct CellStyle {
    std::optional<Rgb> background;
    std::optional<Rgb> foreground;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The colour rules of the lists, from the row and the settings of this moment. column 0 is the
// caption, column i + 1 sub-item i. Called at every paint, so a changed setting recolours at
// once.
CellStyle cellStyle(std::string_view listName, const ListRow& row, int column,
                    const SettingsStore& settings);

// The sub-items the colour rules of a list read from a row: while these stay, a row's cells keep
// their colours (for the same settings), so a change elsewhere repaints only its own cells.
const std::vector<std::size_t>& colorInputs(std::string_view listName);

}  // namespace vantrell
