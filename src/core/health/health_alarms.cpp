/*
 * Turns health-watch notices into alarms. tick checks the watch at most once per second of the
 * steady clock; tell logs each notice, plays a sound for starts, sends an SMS, and then raises the
 * alarm for a start or ends its episode for a recovery.
 */
#include "core/health/health_alarms.h"

#include <exception>

#include "core/alerts/alarm_raise.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace {

bool healthSwitch(const SettingsStore& settings, const char* key) {
    // Only the exact text "0" turns a switch off; empty or any other text counts as on.
    return settings.get(setting::kHealthSection, key) != "0";
}

}  // namespace

void HealthAlarms::tick() {
    const Clock& clock = Clock::instance();
    const std::int64_t now = clock.steadyMs();
    // lastCheckMs_ starts at -1,000,000, so the first tick checks at once.
    if (now - lastCheckMs_ < 1000) return;
    lastCheckMs_ = now;
    for (const HealthNotice& n : watch_.check(now, clock.now())) tell(n);
}

void HealthAlarms::tell(const HealthNotice& notice) {
    const std::string text = notice.text();
    env_.logger.log(text);
    AlarmEvent event = makeAlarm(env_.silences, kInterruptionKind, text);
    // The notice key ties the start and end events of one episode together.
    event.episode = notice.key;
    if (!notice.recovered && healthSwitch(env_.settings, setting::kHealthSound))
        playAlarmSound(env_.sound, event, std::string("sound\\") + kInterruptionKind + ".wav");
    if (healthSwitch(env_.settings, setting::kHealthSms)) {
        try {
            // An SMS failure must not stop the alarm from being raised or ended below.
            sendAlarmSms(env_.sms, event, text);
        } catch (const std::exception&) {
            // The gateway's fault is in the event's SMS result; the alarm goes on.
        }
    }
    if (notice.recovered)
        env_.alarms.episodeEnded(event);
    else
        env_.alarms.raise(event);
}

}  // namespace vantrell
