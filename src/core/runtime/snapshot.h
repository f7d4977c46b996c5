#pragma once

#include <string>
#include <vector>

#include "core/monitor/monitor_model.h"

namespace vantrell {

// What the headless mode has done so far, besides the model: sounds started (file names
// without folder), SMS texts sent and log lines written.
struct ActivityRecord {
    std::vector<std::string> sounds;
    std::vector<std::string> sms;
    std::vector<std::string> log;
};

// One JSON object: "labels" (name -> text), "lists" (name -> rows of [caption, sub-items...]),
// "sounds", "sms", "log".
std::string snapshotJson(const MonitorModel& model, const ActivityRecord& activity);

}  // namespace vantrell
