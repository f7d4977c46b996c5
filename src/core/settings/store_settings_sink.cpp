#include "core/settings/store_settings_sink.h"

#include <exception>

namespace vantrell {

StoreSettingsSink::StoreSettingsSink(SettingsStore& store, Logger& logger)
    : store_(store), logger_(logger) {
    for (std::size_t i = 0; i < alarms_.size(); ++i)
        store_.setAlarmOn(static_cast<AlarmSwitch>(i), false);
    for (std::size_t i = 0; i < sms_.size(); ++i) store_.setSmsOn(static_cast<SmsSwitch>(i), false);
}

void StoreSettingsSink::write(std::string_view key, const std::string& value) {
    try {
        store_.set(key, value);
    } catch (const std::exception& e) {
        logger_.log(e.what());
    }
}

void StoreSettingsSink::quoteProgram(int number, const std::string& path) {
    edits_[number == 1 ? "hqsoft1" : "hqsoft2"] = path;
}

void StoreSettingsSink::threshold(std::string_view key, const std::string& text) {
    auto& held = edits_[std::string(key)];
    if (held == text) return;  // an edit fires its change handler only on a change
    held = text;
    write(key, text);
}

namespace {

// A box fires its click handler only when its state changes; the handler writes the states
// of all boxes of its row.
template <std::size_t N>
bool tick(std::array<bool, N>& boxes, std::size_t i, bool on, std::string& flags) {
    if (boxes[i] == on) return false;
    boxes[i] = on;
    for (bool b : boxes) flags += b ? '1' : '0';
    return true;
}

}  // namespace

void StoreSettingsSink::alarmSwitch(AlarmSwitch s, bool on) {
    store_.setAlarmOn(s, on);
    std::string flags;
    if (tick(alarms_, static_cast<std::size_t>(s), on, flags)) write("setyujing", flags);
}

void StoreSettingsSink::smsSwitch(SmsSwitch s, bool on) {
    store_.setSmsOn(s, on);
    std::string flags;
    if (tick(sms_, static_cast<std::size_t>(s), on, flags)) write("setsms", flags);
}

void StoreSettingsSink::smsSignature(const std::string& signature) {
    store_.setSmsSignature(signature);
}

void StoreSettingsSink::phone(const std::string& value, const std::string& first,
                              const std::string& second) {
    store_.setPhoneSetting(value);
    edits_["phoneno1"] = first;
    edits_["phoneno2"] = second;
}

}  // namespace vantrell
