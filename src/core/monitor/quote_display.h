#pragma once

#include "core/collect/task_results.h"
#include "core/monitor/monitor_env.h"

namespace vantrell {

// Task 22: raises the high/low alarm, then shows the five texts of the quote (the sell price
// also as the current price).
void showQuote(MonitorEnv& env, const QuoteResult& quote);
// Task 5: shows the member's three texts unchanged.
void showExposure(MonitorEnv& env, const ExposureResult& exposure);

}  // namespace vantrell
