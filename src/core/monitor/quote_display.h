#pragma once

#include <string>
#include <vector>

#include "core/monitor/monitor_env.h"

namespace vantrell {

// Task 22: texts are the buy price, sell price, day's high, day's low and quote time. Raises
// the high/low alarm, then shows the five texts (the sell price also as the current price).
void showQuote(MonitorEnv& env, const std::vector<std::string>& texts);
// Task 5: texts are "lastbalance", "balance" and "riskrate" of the member; shown unchanged.
void showExposure(MonitorEnv& env, const std::vector<std::string>& texts);

}  // namespace vantrell
