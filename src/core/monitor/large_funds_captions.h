#pragma once

#include <string_view>

#include "core/monitor/monitor_model.h"

namespace vantrell {

// The two captions of the large-funds figures follow the level in 10,000 yuan:
// "<level>万在线人:" and "<level>万在线金:".
void showLargeFundsLevel(MonitorModel& model, std::string_view level);

}  // namespace vantrell
