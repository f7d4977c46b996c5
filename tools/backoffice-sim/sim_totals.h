#pragma once

#include <nlohmann/json.hpp>

#include "core/base/clock.h"
#include "sim_state.h"

namespace vantrell::sim {

// The simulator's own figures for the pages as the monitor requests them (first pages of 200,
// 1000 and 15 rows), computed the way the monitor reads them back: amounts of the funds page
// cut to whole yuan, the report's amounts in full. Tests compare the monitor's results with it.
nlohmann::ordered_json stateTotals(const SimState& s, const LocalDateTime& now);

}  // namespace vantrell::sim
