#pragma once

#include "core/collect/task_results.h"
#include "core/monitor/monitor_env.h"

namespace vantrell {

// Task 30: sums the P&L and fee columns of the month's customer funds report and keeps them as
// the model's month history (the P&L as the member's side, 0 - P&L), which the hidden labels
// L_benyuelishizongyingkui and L_benyuelishishouxufei show. A cell that is not a number throws
// before anything is written.
void processMonthHistory(MonitorEnv& env, const MonthlyFundsResult& report);

}  // namespace vantrell
