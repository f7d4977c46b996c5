#pragma once

#include <array>
#include <functional>
#include <string>

#include <QObject>

#include "core/monitor/monitor_model.h"
#include "core/base/logger.h"
#include "core/settings/settings_loader.h"
#include "core/settings/settings_store.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vantrell {

// The handlers of the settings tab "设置" and the login address edit: every change is written
// to config.ini at once. As the settings sink of the start-up load it puts each loaded value
// into its control, whose handler then writes it back when it changed.
class SettingsTab : public QObject, public SettingsSink {
    Q_OBJECT
  public:
    struct Hooks {
        std::function<void()> refreshModel;                    // after a model caption changed
        std::function<void(const QString&)> navigateLogin;     // login address loaded
        std::function<void(const QString&)> navigateCalendar;  // calendar address loaded
    };

    // Binds to the controls under `form`; every switch starts unticked.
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

    // Handlers.
    void Edit_dzbbaojingChange();
    void Edit_ipyujingChange();
    void Edit_meidianjiazhiyujingChange();
    void Edit_chicangyujingChange();
    void Edit_kehuzijinyujingChange();
    void Edit_churujinyujingChange();
    void Edit_dazijinedujiankongChange();
    void Edit_dazijinyujingChange();
    void CheckBox_dzbbaojingClick();
    void CheckBox_sms_meidianjiazhiClick();
    void Button4Click();
    void Button6Click();
    void Button5Click();

  private:
    QLineEdit* edit(const char* name) const;
    QLineEdit* thresholdEdit(std::string_view key) const;
    void write(std::string_view key, const QString& value);
    void chooseQuoteProgram(QLineEdit* edit, const char* key);

    QWidget* form_;
    SettingsStore& settings_;
    MonitorModel& model_;
    Logger& logger_;
    Hooks hooks_;
    std::array<QCheckBox*, 6> alarmBoxes_{};
    std::array<QCheckBox*, 4> smsBoxes_{};
};

}  // namespace vantrell
