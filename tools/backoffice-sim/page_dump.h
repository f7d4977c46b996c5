#pragma once

#include <string>

#include "core/base/clock.h"
#include "sim_state.h"

namespace vantrell::sim {

// Writes one answer per task as the server sends it for the monitor's requests (task0.json,
// task1.json, task5.json, task6.json, task10.html ... task30.html; the HTML in GB18030) and
// state.json with the simulator's own figures, into dir. Files go through a temporary name.
void dumpPages(const SimState& s, const LocalDateTime& now, const std::string& dir);

}  // namespace vantrell::sim
