#pragma once

#include <array>
#include <functional>
#include <string>

#include <QObject>

#include "core/base/logger.h"
#include "core/monitor/monitor_model.h"
#include "core/settings/settings_form.h"
#include "core/settings/settings_loader.h"
#include "core/settings/settings_store.h"

class QCheckBox;
class QLineEdit;
class QWidget;

namespace vantrell {

class ChangeLog;

// The controls of the settings tab "设置" and the login address edit. Their changes go to the
// core's SettingsForm, which writes each to config.ini at once. As the settings sink of the
// start-up load it puts each loaded value into its control, whose handler then writes it back
// when it changed.
class SettingsTab : public QObject, public SettingsSink {
    Q_OBJECT
  public:
    struct Hooks {
        std::function<void()> refreshModel;                    // after a model caption changed
        std::function<void(const QString&)> navigateLogin;     // login address loaded
        std::function<void(const QString&)> navigateCalendar;  // calendar address loaded
    };

    // Binds to the controls under `form`; every switch starts unticked, but the interruption
    // sound switch, which shows its [health] key at once.
    SettingsTab(QWidget* form, SettingsStore& settings, MonitorModel& model, Logger& logger,
                Hooks hooks);

    // SettingsSink
    void loginUrl(const std::string& url) override;
    void quoteProgram(int number, const std::string& path) override;
    void threshold(std::string_view key, const std::string& text) override;
    void alarmSwitch(AlarmSwitch s, bool on) override;
    void smsSwitch(SmsSwitch s, bool on) override;
    void smsSignature(const std::string& signature) override;
    void phone(const std::string& value, const std::string& first,
               const std::string& second) override;
    void calendarUrl(const std::string& url) override;

    // The store's switches as the boxes show them.
    void syncSwitches();

    // From loaded() on, every change of a setting made here, in the "群通知" dialog, or with
    // writeSetting goes to `log` (none: not recorded). The start-up load is no person's change.
    void setChangeLog(const ChangeLog* log) { changeLog_ = log; }
    void loaded() { loaded_ = true; }
    // A setting changed elsewhere in the window (the login address), written and recorded as
    // the tab's own are.
    void writeSetting(std::string_view section, std::string_view key, const std::string& value) {
        rules_.write(section, key, value);
    }

    // Handlers.
    void thresholdEdited(std::string_view key, const QLineEdit* edit);
    // One of the six alarm boxes "开启" / the four SMS boxes "短信" changed.
    void alarmSwitchToggled(AlarmSwitch s, bool on);
    void smsSwitchToggled(SmsSwitch s, bool on);
    // "选择" beside quote program 1 / 2.
    void chooseQuoteProgram1();
    void chooseQuoteProgram2();
    // "设置生效": the phone numbers and the signature.
    void applyPhoneSettings();

  private:
    void recordChange(std::string_view section, std::string_view key, const std::string& before,
                      const std::string& after) const;
    QLineEdit* edit(const char* name) const;
    QLineEdit* thresholdEdit(std::string_view key) const;
    void chooseQuoteProgram(int number, QLineEdit* edit);

    QWidget* form_;
    SettingsStore& settings_;
    SettingsForm rules_;
    Hooks hooks_;
    std::array<QCheckBox*, 6> alarmBoxes_{};
    std::array<QCheckBox*, 4> smsBoxes_{};
    QCheckBox* interruptionSound_ = nullptr;
    const ChangeLog* changeLog_ = nullptr;
    bool loaded_ = false;
};

}  // namespace vantrell
