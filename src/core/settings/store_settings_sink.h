#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "core/base/logger.h"
#include "core/settings/settings_loader.h"
#include "core/settings/settings_store.h"

namespace vantrell {

// The settings tab without widgets, for the headless mode: it holds what the controls would
// hold (edits empty, boxes unticked before the load) and writes back exactly what their change
// and click handlers would, so a first start creates config.ini with the same keys. A failed
// write is reported in the log.
class StoreSettingsSink : public SettingsSink {
  public:
    // Sets the store's switches to the unticked boxes' state.
    StoreSettingsSink(SettingsStore& store, Logger& logger);

    void loginUrl(const std::string& url) override { loginUrl_ = url; }
    void quoteProgram(int number, const std::string& path) override;
    void threshold(std::string_view key, const std::string& text) override;
    void alarmSwitch(AlarmSwitch s, bool on) override;
    void smsSwitch(SmsSwitch s, bool on) override;
    void smsSignature(const std::string& signature) override;
    void phone(const std::string& value, const std::string& first,
               const std::string& second) override;
    void calendarUrl(const std::string& url) override { calendarUrl_ = url; }

    const std::string& loginUrl() const { return loginUrl_; }
    const std::string& calendarUrl() const { return calendarUrl_; }

  private:
    void write(std::string_view key, const std::string& value);

    SettingsStore& store_;
    Logger& logger_;
    std::string loginUrl_, calendarUrl_;
    std::map<std::string, std::string, std::less<>> edits_;
    std::array<bool, 6> alarms_{};
    std::array<bool, 4> sms_{};
};

}  // namespace vantrell
