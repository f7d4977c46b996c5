#pragma once

#include "core/alerts/alert_channels.h"
#include "core/base/logger.h"
#include "core/monitor/monitor_model.h"
#include "core/net/ip_lookup.h"
#include "core/settings/settings_store.h"

namespace vantrell {

// What a processor may reach: the model it writes, the settings it reads at the moment of
// each check, and the outside world through the alert channels, the log and the IP lookup.
struct MonitorEnv {
    MonitorModel& model;
    SettingsStore& settings;
    SoundPlayer& sound;
    SmsSender& sms;
    Logger& logger;
    IpLookup& ip;
};

}  // namespace vantrell
