#pragma once

#include <string>

#include "core/alerts/alarm_event.h"
#include "core/alerts/alert_channels.h"

namespace vantrell {

// Sound names of the alarms ("sound\\chicang.wav" → "chicang").
std::string alarmKind(const std::string& soundName);

// An event of the given kind stamped with the clock's local time; no SMS ("off").
AlarmEvent makeAlarm(const std::string& kind, std::string text, std::string customer = {});

// Sends the alarm's SMS and records its text and result ("sent" or "failed: " + reason).
// Returns what SmsSender::send returned; exceptions of the channel pass through after the
// result is recorded.
bool sendAlarmSms(SmsSender& sms, AlarmEvent& event, const std::string& text);

}  // namespace vantrell
