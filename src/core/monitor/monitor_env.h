#pragma once

#include "core/alerts/alarm_event.h"
#include "core/alerts/alarm_silences.h"
#include "core/alerts/alert_channels.h"
#include "core/base/logger.h"
#include "core/monitor/monitor_model.h"
#include "core/net/ip_lookup.h"
#include "core/settings/settings_store.h"

namespace vantrell {

// What a processor may reach: the model it writes, the settings it reads at the moment of
// each check, and the outside world through the alert channels, the log, the IP lookup and
// the alarm sinks.
struct MonitorEnv {
    MonitorModel& model;
    SettingsStore& settings;
    SoundPlayer& sound;
    SmsSender& sms;
    Logger& logger;
    IpLookup& ip;
    // Every alarm raised, as one event each (journal, webhooks).
    AlarmSink& alarms = AlarmSink::none();
    // The silences every alarm is checked against as it is made (makeAlarm with silences).
    const AlarmSilences& silences = AlarmSilences::none();
};

}  // namespace vantrell
