#pragma once

#include "core/collect/task_results.h"
#include "core/monitor/monitor_env.h"

namespace vantrell {

// Task 23: shows the day's deposit and withdrawal totals, keeps ListView_kehuchurujin in step
// with the transfers of the answer and raises the deposit/withdrawal alarm for each new
// transfer above the threshold (none for the transfers present at start).
void processTransfers(MonitorEnv& env, const TransfersResult& transfers);

}  // namespace vantrell
