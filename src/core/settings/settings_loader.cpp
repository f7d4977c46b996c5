/*
 * Reads the start-up settings from the store and hands each one to a SettingsSink in a fixed
 * order. flagAt turns each character of the alarm and SMS flag strings into a switch state. The
 * load is a single pass with no rollback, so when flagAt throws, the sink calls made before it
 * stay applied.
 */
#include "core/settings/settings_loader.h"

#include "core/settings/phone_setting.h"
#include "core/settings/setting_keys.h"

namespace vantrell {

bool flagAt(std::string_view flags, std::size_t position) {
    // A position past the end gives an empty string, so a short flag string fails like a
    // non-digit: "1101" at position 5 throws "'' is not a valid integer value".
    const std::string ch = position < flags.size() ? std::string(1, flags[position]) : "";
    if (ch.empty() || ch[0] < '0' || ch[0] > '9')
        throw ConversionError("'" + ch + "' is not a valid integer value");
    return ch[0] != '0';
}

void SettingsLoader::load(SettingsSink& sink) const {
    sink.loginUrl(store_.get(setting::kLoginUrl));
    sink.quoteProgram(1, store_.get(setting::kQuoteProgram1));
    sink.quoteProgram(2, store_.get(setting::kQuoteProgram2));
    for (const auto key : kThresholdKeys) {
        if (key == setting::kLargeFundsWarning) continue;  // loaded after the phone setting
        sink.threshold(key, store_.get(key));
    }
    const std::string alarms = store_.get(setting::kAlarmFlags);
    // Index i becomes the i-th switch of the enum: "110111" turns HighLow and IpWarning on,
    // PointValue off and the other three on.
    for (std::size_t i = 0; i < 6; ++i)
        sink.alarmSwitch(static_cast<AlarmSwitch>(i), flagAt(alarms, i));
    const std::string sms = store_.get(setting::kSmsFlags);
    for (std::size_t i = 0; i < 4; ++i) sink.smsSwitch(static_cast<SmsSwitch>(i), flagAt(sms, i));
    sink.smsSignature(store_.get(setting::kSmsSignature));
    const std::string phone = store_.get(setting::kPhoneNumbers);
    // The sink gets the whole stored value as well as its two split parts.
    const auto [first, second] = splitPhoneSetting(phone);
    sink.phone(phone, first, second);
    sink.threshold(setting::kLargeFundsWarning, store_.get(setting::kLargeFundsWarning));
    // Uses the two-argument get because the calendar address lives in the web section, not the
    // config section the one-argument get reads.
    sink.calendarUrl(store_.get(setting::kWebSection, setting::kCalendarUrl));
}

}  // namespace vantrell
