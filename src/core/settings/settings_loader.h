#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"

namespace vantrell {

// A flag string character that is not a digit, or a flag string that is too short. The text is
// the platform's own conversion message ("'x' is not a valid integer value").
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where the start-up load puts each setting: the settings tab of the window, or the headless
// mode's stand-in for it (StoreSettingsSink). Each call is one control taking its value.
class SettingsSink {
  public:
    virtual ~SettingsSink() = default;
    virtual void loginUrl(const std::string& url) = 0;
    // number: 1 or 2.
    virtual void quoteProgram(int number, const std::string& path) = 0;
    // key: "dzbjingbao", "ipyujing", "meidianjiazhiyujing", "chicangyujing", "kehuzijinyujing",
    // "churujinyujing", "dazijinedu" or "dazijinyujing".
    virtual void threshold(std::string_view key, const std::string& text) = 0;
    virtual void alarmSwitch(AlarmSwitch s, bool on) = 0;
    virtual void smsSwitch(SmsSwitch s, bool on) = 0;
    // The stored "smssign"; only the signature value takes it, the edit keeps its own text.
    virtual void smsSignature(const std::string& signature) = 0;
    // The stored "phoneno" and its two parts for the two phone edits.
    virtual void phone(const std::string& value, const std::string& first,
                       const std::string& second) = 0;
    virtual void calendarUrl(const std::string& url) = 0;
};

// The settings load of the window's creation, in its fixed order: login address, the two
// quote programs, the thresholds, the alarm and SMS switches box by box, the signature, the
// phone setting, the large-fund log-on level, and last the calendar address.
class SettingsLoader {
  public:
    explicit SettingsLoader(const SettingsStore& store) : store_(store) {}
    // Throws ConversionError at a malformed flag string; the settings before it stay applied,
    // those after it are not.
    void load(SettingsSink& sink) const;

  private:
    const SettingsStore& store_;
};

// The value of flag character `position` (0-based) of `flags`: false for '0', true for any
// other digit. Throws ConversionError for any other character or a string too short.
bool flagAt(std::string_view flags, std::size_t position);

// The threshold keys in load order, with "dazijinyujing" last (it is loaded after the phone).
inline constexpr std::string_view kThresholdKeys[] = {
    setting::kHighLowAlarmDistance, setting::kWatchedPlace,         setting::kPointValueWarning,
    setting::kPositionWarning,      setting::kCustomerFundsWarning, setting::kTransferWarning,
    setting::kLargeFundsLevel,      setting::kLargeFundsWarning,
};

}  // namespace vantrell
