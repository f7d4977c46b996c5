#pragma once

#include <functional>
#include <string>
#include <unordered_set>

#include "core/monitor/monitor_env.h"
#include "core/monitor/result_handler.h"

namespace vantrell {

// Sets every task's processor on handler, each writing to env. publishOnline, when set, gets
// the customer numbers of the online list after every task-0 result.
void registerProcessors(ResultHandler& handler, MonitorEnv& env,
                        std::function<void(std::unordered_set<std::string>)> publishOnline = {});

}  // namespace vantrell
