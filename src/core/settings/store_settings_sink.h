#pragma once

#include <string>
#include <string_view>

#include "core/base/logger.h"
#include "core/settings/settings_form.h"
#include "core/settings/settings_loader.h"
#include "core/settings/settings_store.h"

namespace vantrell {

// The settings tab without widgets, for the headless mode: the start-up load goes through the
// same SettingsForm as the window's controls, so a first start creates config.ini with the
// same keys. A failed write is reported in the log.
class StoreSettingsSink : public SettingsSink {
  public:
    // Sets the store's switches to the unticked boxes' state. `largeFundsLevel` takes the
    // large-funds level as the window's captions do.
    StoreSettingsSink(SettingsStore& store, Logger& logger,
                      SettingsForm::LevelHook largeFundsLevel = {});

    void loginUrl(const std::string& url) override { loginUrl_ = url; }
    void quoteProgram(int, const std::string&) override {}  // only the edit takes it
    void threshold(std::string_view key, const std::string& text) override {
        form_.thresholdEdited(key, text);
    }
    void alarmSwitch(AlarmSwitch s, bool on) override { form_.alarmSwitched(s, on); }
    void smsSwitch(SmsSwitch s, bool on) override { form_.smsSwitched(s, on); }
    void smsSignature(const std::string& signature) override;
    void phone(const std::string& value, const std::string& first,
               const std::string& second) override;
    void calendarUrl(const std::string& url) override { calendarUrl_ = url; }

    const std::string& loginUrl() const { return loginUrl_; }
    const std::string& calendarUrl() const { return calendarUrl_; }

  private:
    SettingsStore& store_;
    SettingsForm form_;
    std::string loginUrl_, calendarUrl_;
};

}  // namespace vantrell
