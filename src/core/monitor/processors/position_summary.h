#pragma once

#include "core/collect/task_results.h"
#include "core/monitor/monitor_env.h"

namespace vantrell {

// Task 1: keeps ListView_chicanghuizong in step with the positions per contract (arr: one
// object per commodity), derives the value of one price point and the zero-point level, and
// raises the per-point value alarm.
void processPositionSummary(MonitorEnv& env, const PositionSummaryResult& summary);

}  // namespace vantrell
