/*
 * Reads the [escalation] section into EscalationSettings, starting from the struct's defaults. The
 * ladder is on only when its value is exactly "1". Kinds and mentions are split into lists, and
 * sms2 is kept as given. The two delays go through minutesSetting, which logs a bad value and
 * falls back to the default.
 */
#include "core/escalation/escalation_settings.h"

#include <algorithm>
#include <charconv>

#include "core/alerts/webhook_settings.h"
#include "core/base/logger.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"

namespace vantrell {
namespace {

// A week: longer than any alarm stays worth a page.
constexpr int kMostMinutes = 7 * 24 * 60;

// from_chars must take the whole text and give 1 to kMostMinutes. "15" passes; "15m", "", "0" and
// "20000" are each logged and replaced by fallback.
int minutesSetting(const SettingsStore& settings, const char* key, int fallback, Logger& logger) {
    const std::string text = settings.get(setting::kEscalationSection, key);
    int minutes = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, minutes);
    if (ec == std::errc() && ptr == end && minutes > 0 && minutes <= kMostMinutes) return minutes;
    logger.log(std::string("[escalation] ") + key + "=" + text + " 无效(应为正整数分钟),改用" +
               std::to_string(fallback));
    return fallback;
}

}  // namespace

// An exact, case-sensitive match against the listed kinds.
bool EscalationSettings::covers(const std::string& kind) const {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

EscalationSettings readEscalationSettings(const SettingsStore& settings, Logger& logger) {
    const auto get = [&settings](const char* key) {
        return settings.get(setting::kEscalationSection, key);
    };
    EscalationSettings s;
    s.on = get(setting::kEscalationOn) == "1";
    s.kinds = splitList(get(setting::kEscalationKinds));
    // Each delay is checked on its own, so after2 may end up shorter than after1.
    s.after1Minutes = minutesSetting(settings, setting::kEscalationAfter1, s.after1Minutes, logger);
    s.mention1 = splitList(get(setting::kEscalationMention1));
    s.after2Minutes = minutesSetting(settings, setting::kEscalationAfter2, s.after2Minutes, logger);
    s.sms2 = get(setting::kEscalationSms2);
    return s;
}

}  // namespace vantrell
