#include "gui/window/settings_tab.h"

#include <exception>
#include <stdexcept>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "gui/base/file_chooser.h"
#include "core/settings/phone_setting.h"

namespace vantrell {
namespace {

// The edit of each threshold key.
struct ThresholdEdit {
    std::string_view key;
    const char* edit;
};
constexpr ThresholdEdit kThresholdEdits[] = {
    {"dzbjingbao", "Edit_dzbbaojing"},
    {"ipyujing", "Edit_ipyujing"},
    {"meidianjiazhiyujing", "Edit_meidianjiazhiyujing"},
    {"chicangyujing", "Edit_chicangyujing"},
    {"kehuzijinyujing", "Edit_kehuzijinyujing"},
    {"churujinyujing", "Edit_churujinyujing"},
    {"dazijinedu", "Edit_dazijinedujiankong"},
    {"dazijinyujing", "Edit_dazijinyujing"},
};

// The boxes in the order of their flag strings.
constexpr const char* kAlarmBoxes[] = {
    "CheckBox_dzbbaojing",    "CheckBox_ipyujing",        "CheckBox_meidianjiazhiyujing",
    "CheckBox_chicangyujing", "CheckBox_kehuzijinyujing", "CheckBox_churujinyujing",
};
constexpr const char* kSmsBoxes[] = {
    "CheckBox_sms_chicangmingxi",
    "CheckBox_sms_meidianjiazhi",
    "CheckBox_sms_churujin",
    "CheckBox_sms_dazijin",
};

// The flag string of a row of boxes ("1" ticked, "0" not), handing each state to `set`.
template <class Switch, std::size_t N, class Set>
QString takeFlags(const std::array<QCheckBox*, N>& boxes, Set set) {
    QString flags;
    for (std::size_t i = 0; i < N; ++i) {
        const bool on = boxes[i]->isChecked();
        set(static_cast<Switch>(i), on);
        flags += on ? '1' : '0';
    }
    return flags;
}

template <class T>
T* need(QWidget* form, const char* name) {
    auto* w = form->findChild<T*>(name);
    if (!w) throw std::logic_error(std::string("missing control ") + name);
    return w;
}

}  // namespace

SettingsTab::SettingsTab(QWidget* form, SettingsStore& settings, MonitorModel& model,
                         Logger& logger, Hooks hooks)
    : QObject(form),
      form_(form),
      settings_(settings),
      model_(model),
      logger_(logger),
      hooks_(std::move(hooks)) {
    const std::pair<const char*, void (SettingsTab::*)()> changes[] = {
        {"Edit_dzbbaojing", &SettingsTab::Edit_dzbbaojingChange},
        {"Edit_ipyujing", &SettingsTab::Edit_ipyujingChange},
        {"Edit_meidianjiazhiyujing", &SettingsTab::Edit_meidianjiazhiyujingChange},
        {"Edit_chicangyujing", &SettingsTab::Edit_chicangyujingChange},
        {"Edit_kehuzijinyujing", &SettingsTab::Edit_kehuzijinyujingChange},
        {"Edit_churujinyujing", &SettingsTab::Edit_churujinyujingChange},
        {"Edit_dazijinedujiankong", &SettingsTab::Edit_dazijinedujiankongChange},
        {"Edit_dazijinyujing", &SettingsTab::Edit_dazijinyujingChange},
    };
    for (const auto& [name, handler] : changes)
        connect(edit(name), &QLineEdit::textChanged, this, handler);
    // Ticking a box in code fires its handler as a click does: loading writes the flags back.
    for (std::size_t i = 0; i < alarmBoxes_.size(); ++i) {
        alarmBoxes_[i] = need<QCheckBox>(form_, kAlarmBoxes[i]);
        alarmBoxes_[i]->setChecked(false);
        connect(alarmBoxes_[i], &QCheckBox::toggled, this, &SettingsTab::CheckBox_dzbbaojingClick);
    }
    for (std::size_t i = 0; i < smsBoxes_.size(); ++i) {
        smsBoxes_[i] = need<QCheckBox>(form_, kSmsBoxes[i]);
        smsBoxes_[i]->setChecked(false);
        connect(smsBoxes_[i], &QCheckBox::toggled, this,
                &SettingsTab::CheckBox_sms_meidianjiazhiClick);
    }
    connect(need<QPushButton>(form_, "Button4"), &QPushButton::clicked, this,
            &SettingsTab::Button4Click);
    connect(need<QPushButton>(form_, "Button6"), &QPushButton::clicked, this,
            &SettingsTab::Button6Click);
    connect(need<QPushButton>(form_, "Button5"), &QPushButton::clicked, this,
            &SettingsTab::Button5Click);
    syncSwitches();
}

QLineEdit* SettingsTab::edit(const char* name) const { return need<QLineEdit>(form_, name); }

QLineEdit* SettingsTab::thresholdEdit(std::string_view key) const {
    for (const auto& t : kThresholdEdits)
        if (t.key == key) return edit(t.edit);
    throw std::logic_error("no edit for " + std::string(key));
}

void SettingsTab::write(std::string_view key, const QString& value) {
    try {
        settings_.set(key, value.toStdString());
    } catch (const std::exception& e) {
        logger_.log(e.what());  // the old file stays; the value is kept in memory
    }
}

void SettingsTab::syncSwitches() {
    for (std::size_t i = 0; i < alarmBoxes_.size(); ++i)
        settings_.setAlarmOn(static_cast<AlarmSwitch>(i), alarmBoxes_[i]->isChecked());
    for (std::size_t i = 0; i < smsBoxes_.size(); ++i)
        settings_.setSmsOn(static_cast<SmsSwitch>(i), smsBoxes_[i]->isChecked());
}

// --- start-up load ---

void SettingsTab::loginUrl(const std::string& url) {
    edit("Edit_loginurl")->setText(QString::fromStdString(url));
    if (hooks_.navigateLogin) hooks_.navigateLogin(edit("Edit_loginurl")->text());
}

void SettingsTab::quoteProgram(int number, const std::string& path) {
    edit(number == 1 ? "Edit_hqsoft1" : "Edit_hqsoft2")->setText(QString::fromStdString(path));
}

void SettingsTab::threshold(std::string_view key, const std::string& text) {
    thresholdEdit(key)->setText(QString::fromStdString(text));
}

void SettingsTab::alarmSwitch(AlarmSwitch s, bool on) {
    settings_.setAlarmOn(s, on);
    alarmBoxes_[static_cast<std::size_t>(s)]->setChecked(on);
}

void SettingsTab::smsSwitch(SmsSwitch s, bool on) {
    settings_.setSmsOn(s, on);
    smsBoxes_[static_cast<std::size_t>(s)]->setChecked(on);
}

void SettingsTab::smsSignature(const std::string& signature) {
    settings_.setSmsSignature(signature);  // Edit_smssign keeps the form's own text
}

void SettingsTab::phone(const std::string& value, const std::string& first,
                        const std::string& second) {
    settings_.setPhoneSetting(value);
    edit("Edit_phoneno1")->setText(QString::fromStdString(first));
    edit("Edit_phoneno2")->setText(QString::fromStdString(second));
}

void SettingsTab::calendarUrl(const std::string& url) {
    if (hooks_.navigateCalendar) hooks_.navigateCalendar(QString::fromStdString(url));
}

// --- handlers ---

void SettingsTab::Edit_dzbbaojingChange() { write("dzbjingbao", edit("Edit_dzbbaojing")->text()); }
void SettingsTab::Edit_ipyujingChange() { write("ipyujing", edit("Edit_ipyujing")->text()); }
void SettingsTab::Edit_meidianjiazhiyujingChange() {
    write("meidianjiazhiyujing", edit("Edit_meidianjiazhiyujing")->text());
}
void SettingsTab::Edit_chicangyujingChange() {
    write("chicangyujing", edit("Edit_chicangyujing")->text());
}
void SettingsTab::Edit_kehuzijinyujingChange() {
    write("kehuzijinyujing", edit("Edit_kehuzijinyujing")->text());
}
void SettingsTab::Edit_churujinyujingChange() {
    write("churujinyujing", edit("Edit_churujinyujing")->text());
}
void SettingsTab::Edit_dazijinyujingChange() {
    write("dazijinyujing", edit("Edit_dazijinyujing")->text());
}

void SettingsTab::Edit_dazijinedujiankongChange() {
    const QString text = edit("Edit_dazijinedujiankong")->text();
    write("dazijinedu", text);
    model_.setText("Label_xwanzaixian", (text + "万在线人:").toStdString());
    model_.setText("Label_xwanzaixianjin", (text + "万在线金:").toStdString());
    if (hooks_.refreshModel) hooks_.refreshModel();
}

void SettingsTab::CheckBox_dzbbaojingClick() {
    write("setyujing", takeFlags<AlarmSwitch>(alarmBoxes_, [this](AlarmSwitch s, bool on) {
              settings_.setAlarmOn(s, on);
          }));
}

void SettingsTab::CheckBox_sms_meidianjiazhiClick() {
    write("setsms", takeFlags<SmsSwitch>(
                        smsBoxes_, [this](SmsSwitch s, bool on) { settings_.setSmsOn(s, on); }));
}

void SettingsTab::chooseQuoteProgram(QLineEdit* target, const char* key) {
    const QString path = FileChooser::chooseQuoteProgram(form_);
    if (path.isEmpty()) return;
    target->setText(path);
    write(key, path);
}

void SettingsTab::Button4Click() { chooseQuoteProgram(edit("Edit_hqsoft1"), "hqsoft1"); }
void SettingsTab::Button6Click() { chooseQuoteProgram(edit("Edit_hqsoft2"), "hqsoft2"); }

void SettingsTab::Button5Click() {
    const std::string phone = buildPhoneSetting(edit("Edit_phoneno1")->text().toStdString(),
                                                edit("Edit_phoneno2")->text().toStdString());
    settings_.setPhoneSetting(phone);
    write("phoneno", QString::fromStdString(phone));
    write("smssign", edit("Edit_smssign")->text());
}

}  // namespace vantrell
