#include "core/settings/settings_loader.h"

#include "core/settings/phone_setting.h"

namespace vantrell {

bool flagAt(std::string_view flags, std::size_t position) {
    const std::string ch = position < flags.size() ? std::string(1, flags[position]) : "";
    if (ch.empty() || ch[0] < '0' || ch[0] > '9')
        throw ConversionError("'" + ch + "' is not a valid integer value");
    return ch[0] != '0';
}

void SettingsLoader::load(SettingsSink& sink) const {
    sink.loginUrl(store_.get("loginurl"));
    sink.quoteProgram(1, store_.get("hqsoft1"));
    sink.quoteProgram(2, store_.get("hqsoft2"));
    for (const auto key : kThresholdKeys) {
        if (key == "dazijinyujing") continue;  // loaded after the phone setting
        sink.threshold(key, store_.get(key));
    }
    const std::string alarms = store_.get("setyujing");
    for (std::size_t i = 0; i < 6; ++i)
        sink.alarmSwitch(static_cast<AlarmSwitch>(i), flagAt(alarms, i));
    const std::string sms = store_.get("setsms");
    for (std::size_t i = 0; i < 4; ++i) sink.smsSwitch(static_cast<SmsSwitch>(i), flagAt(sms, i));
    sink.smsSignature(store_.get("smssign"));
    const std::string phone = store_.get("phoneno");
    const auto [first, second] = splitPhoneSetting(phone);
    sink.phone(phone, first, second);
    sink.threshold("dazijinyujing", store_.get("dazijinyujing"));
    sink.calendarUrl(store_.get("web", "cjrl"));
}

}  // namespace vantrell
