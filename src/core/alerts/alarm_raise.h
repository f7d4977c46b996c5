#pragma once

#include <string>

#include "core/alerts/alarm_event.h"
#include "core/alerts/alarm_silences.h"
#include "core/alerts/alert_channels.h"

namespace vantrell {

// Sound names of the alarms ("sound\\chicang.wav" → "chicang").
std::string alarmKind(const std::string& soundName);

// An event of the given kind stamped with the clock's local time; no SMS ("off").
AlarmEvent makeAlarm(const std::string& kind, std::string text, std::string customer = {});

// The alarm a monitor raises: makeAlarm's event, with the customer's number and the address
// where the alarm has them, stamped with the silence that covers it now (silencedBy). Every
// channel honours the stamp: the journal keeps the alarm marked; no sound, SMS, group-chat
// message or escalation goes out for it.
struct AlarmSubject {
    std::string customer;
    std::string customerNumber;
    std::string ip;
};
AlarmEvent makeAlarm(const AlarmSilences& silences, const std::string& kind, std::string text,
                     AlarmSubject subject = {});

// Sends the alarm's SMS and records its text and result ("sent" or "failed: " + reason).
// Returns what SmsSender::send returned; exceptions of the channel pass through after the
// result is recorded. A silenced alarm sends none (false; the result stays "off").
bool sendAlarmSms(SmsSender& sms, AlarmEvent& event, const std::string& text);

// Plays the alarm's sound (SoundPlayer::play's name) unless a silence covers the alarm.
void playAlarmSound(SoundPlayer& sound, const AlarmEvent& event, const std::string& name);

}  // namespace vantrell
