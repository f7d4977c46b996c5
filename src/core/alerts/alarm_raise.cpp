/*
 * Builds alarm events and lets the channels honour their silence stamp. The silence-aware
 * makeAlarm fills the plain event, then asks AlarmSilences once for the covering id. sendAlarmSms
 * and playAlarmSound only read that stamp, so it must be set before either is called.
 */
#include "core/alerts/alarm_raise.h"

#include <exception>
#include <utility>

#include "core/base/clock.h"

namespace vantrell {

std::string alarmKind(const std::string& soundName) {
    // Both slash kinds count, so "sound\\chicang.wav" and "sound/chicang.wav" both give "chicang";
    // only a trailing ".wav" is removed, and the match is case-sensitive.
    const auto slash = soundName.find_last_of("/\\");
    std::string name = slash == std::string::npos ? soundName : soundName.substr(slash + 1);
    if (name.ends_with(".wav")) name.resize(name.size() - 4);
    return name;
}

AlarmEvent makeAlarm(const std::string& kind, std::string text, std::string customer) {
    AlarmEvent e;
    e.at = formatDateTime(Clock::instance().now());
    e.kind = kind;
    e.text = std::move(text);
    e.customer = std::move(customer);
    e.smsResult = "off";
    return e;
}

const AlarmSilences& AlarmSilences::none() {
    struct NoSilences : AlarmSilences {
        long long silencing(const AlarmEvent&) const override { return 0; }
    };
    // A function-local static is built once on first use, so the returned reference stays valid
    // for the program's life.
    static const NoSilences silences;
    return silences;
}

AlarmEvent makeAlarm(const AlarmSilences& silences, const std::string& kind, std::string text,
                     AlarmSubject subject) {
    AlarmEvent e = makeAlarm(kind, std::move(text), std::move(subject.customer));
    e.customerNumber = std::move(subject.customerNumber);
    e.ip = std::move(subject.ip);
    // The stamp is taken after the customer number and address are set, so silencing sees the
    // whole event.
    e.silencedBy = silences.silencing(e);
    return e;
}

bool sendAlarmSms(SmsSender& sms, AlarmEvent& event, const std::string& text) {
    if (event.silencedBy != 0) return false;
    // The text is recorded before the send, so it stays on the event even when send throws.
    event.sms = text;
    try {
        const bool ok = sms.send(text);
        if (ok) {
            event.smsResult = "sent";
        } else {
            const std::string reason = sms.lastFailure();
            event.smsResult = "failed: " + (reason.empty() ? std::string("未发送") : reason);
        }
        return ok;
    } catch (const std::exception&) {
        // The exception's text may carry the request; the journal keeps a fixed reason.
        event.smsResult = "failed: 发送出错";
        throw;
    }
}

void playAlarmSound(SoundPlayer& sound, const AlarmEvent& event, const std::string& name) {
    if (event.silencedBy == 0) sound.play(name);
}

}  // namespace vantrell
