/*
 * Turns the settings tab's changes into config.ini writes through one write path, which stores the
 * value, logs failures and tells onWritten of real changes. thresholds_ drops unchanged texts, and
 * alarms_ and sms_ hold the boxes from which the flag strings are built.
 */
#include "core/settings/settings_form.h"

#include <exception>
#include <stdexcept>

#include "core/settings/phone_setting.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace {

// Sets box `i` of a row; on a change, the row's new flag string goes to `flags`.
template <std::size_t N>
bool tick(std::array<bool, N>& boxes, std::size_t i, bool on, std::string& flags) {
    // An unchanged box writes nothing; otherwise flags gets one character per box, so boxes {on,
    // off, on, off} give "1010".
    if (boxes[i] == on) return false;
    boxes[i] = on;
    for (bool b : boxes) flags += b ? '1' : '0';
    return true;
}

}  // namespace

SettingsForm::SettingsForm(SettingsStore& store, Logger& logger, LevelHook largeFundsLevel)
    : store_(store), logger_(logger), largeFundsLevel_(std::move(largeFundsLevel)) {
    // Brings the store's switches in line with alarms_ and sms_, which start all false.
    for (std::size_t i = 0; i < alarms_.size(); ++i)
        store_.setAlarmOn(static_cast<AlarmSwitch>(i), false);
    for (std::size_t i = 0; i < sms_.size(); ++i) store_.setSmsOn(static_cast<SmsSwitch>(i), false);
}

void SettingsForm::write(std::string_view key, const std::string& value) {
    write(setting::kConfigSection, key, value);
}

void SettingsForm::write(std::string_view section, std::string_view key, const std::string& value) {
    // The value before is read only when someone listens, since only the onWritten call uses it.
    const std::string before = written_ ? store_.get(section, key) : std::string();
    try {
        store_.set(section, key, value);
    } catch (const std::invalid_argument& e) {
        logger_.log(e.what());  // refused: nothing changed
        return;
    } catch (const std::exception& e) {
        // Unlike a refused value, this failure still reaches the onWritten call below.
        logger_.log(e.what());  // the old file stays; the value is kept in memory
    }
    if (written_ && before != value) written_(section, key, before, value);
}

void SettingsForm::thresholdEdited(std::string_view key, const std::string& text) {
    auto held = thresholds_.find(key);
    // A key seen for the first time counts as empty, so an empty first text writes nothing.
    if (held == thresholds_.end()) held = thresholds_.emplace(std::string(key), "").first;
    if (held->second == text) return;
    held->second = text;
    write(key, text);
    if (key == setting::kLargeFundsLevel && largeFundsLevel_) largeFundsLevel_(text);
}

void SettingsForm::alarmSwitched(AlarmSwitch s, bool on) {
    // The store's switch is set even when the box is unchanged; only the flag-string write needs a
    // change.
    store_.setAlarmOn(s, on);
    std::string flags;
    if (tick(alarms_, static_cast<std::size_t>(s), on, flags)) write(setting::kAlarmFlags, flags);
}

void SettingsForm::smsSwitched(SmsSwitch s, bool on) {
    store_.setSmsOn(s, on);
    std::string flags;
    if (tick(sms_, static_cast<std::size_t>(s), on, flags)) write(setting::kSmsFlags, flags);
}

void SettingsForm::quoteProgramChosen(int number, const std::string& path) {
    write(number == 1 ? setting::kQuoteProgram1 : setting::kQuoteProgram2, path);
}

void SettingsForm::phoneApplied(const std::string& first, const std::string& second,
                                const std::string& signature) {
    const std::string phone = buildPhoneSetting(first, second);
    // A first number of 11 characters and a second of 3 give just the first, with no comma.
    store_.setPhoneSetting(phone);
    write(setting::kPhoneNumbers, phone);
    write(setting::kSmsSignature, signature);
}

void SettingsForm::interruptionSoundSwitched(bool on) {
    write(setting::kHealthSection, setting::kHealthSound, on ? "1" : "0");
}

}  // namespace vantrell
