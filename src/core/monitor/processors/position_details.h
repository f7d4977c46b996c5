#pragma once

#include "core/collect/task_results.h"
#include "core/monitor/monitor_env.h"

namespace vantrell {

// Task 6: keeps ListView_chicangmingxi in step with the open positions, raises the big-order alarm
// for new positions above the lot limit, then sorts the list by its sort state and numbers its
// rows.
void processPositionDetails(MonitorEnv& env, const PositionDetailsResult& details);

}  // namespace vantrell
