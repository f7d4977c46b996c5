/*
 * Connects the settings page's controls to rules_ and keeps them in step with it. The constructor
 * finds each control by name with need, which throws logic_error when a control is missing, and
 * connects each control's change signal to a handler that forwards to rules_. The start-up loaders
 * (loginUrl, threshold, alarmSwitch, phone and the rest) write stored values into the controls and
 * call rules_ directly. Changes written by rules_ reach recordChange, which logs them only once
 * loaded_ is set and changeLog_ is non-null.
 */
#include "gui/window/settings_tab.h"

#include <stdexcept>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "core/journal/change_log.h"
#include "core/monitor/control_names.h"
#include "core/monitor/large_funds_captions.h"
#include "core/settings/setting_keys.h"
#include "gui/alerts/webhook_dialog.h"
#include "gui/base/file_chooser.h"

namespace vantrell {
namespace {

// The edit of each threshold key.
struct ThresholdEdit {
    // The setting key that the edit's text is written to through rules_.thresholdEdited.
    std::string_view key;
    const char* edit;
};
// Eight pairs. thresholdEdit searches them in order, and the constructor connects each edit under
// its key.
constexpr ThresholdEdit kThresholdEdits[] = {
    {setting::kHighLowAlarmDistance, control::kHighLowAlarmEdit},
    {setting::kWatchedPlace, control::kIpWarningEdit},
    {setting::kPointValueWarning, control::kPointValueWarningEdit},
    {setting::kPositionWarning, control::kPositionWarningEdit},
    {setting::kCustomerFundsWarning, control::kCustomerFundsWarningEdit},
    {setting::kTransferWarning, control::kTransferWarningEdit},
    {setting::kLargeFundsLevel, control::kLargeFundsLevelEdit},
    {setting::kLargeFundsWarning, control::kLargeFundsWarningEdit},
};

// The boxes in the order of their flag strings.
constexpr const char* kAlarmBoxes[] = {
    control::kHighLowAlarmBox,         control::kIpWarningBox,
    control::kPointValueWarningBox,    control::kPositionWarningBox,
    control::kCustomerFundsWarningBox, control::kTransferWarningBox,
};
// Entry i is wired to SmsSwitch value i, so this order has to follow that enum, not the order of
// the rows on the page.
constexpr const char* kSmsBoxes[] = {
    control::kPositionDetailsSmsBox,
    control::kPointValueSmsBox,
    control::kTransferSmsBox,
    control::kLargeFundsSmsBox,
};

// Looks up a child of the form by object name and type. A missing child or one of another type
// throws, and the message names the control.
template <class T>
T* need(QWidget* form, const char* name) {
    auto* w = form->findChild<T*>(name);
    if (!w) throw std::logic_error(std::string("missing control ") + name);
    return w;
}

}  // namespace

// rules_ gets a callback for a new large-funds level: it shows the level through
// showLargeFundsLevel on the model, then calls refreshModel if that hook is set.
SettingsTab::SettingsTab(QWidget* form, SettingsStore& settings, MonitorModel& model,
                         Logger& logger, Hooks hooks)
    : QObject(form),
      form_(form),
      settings_(settings),
      rules_(settings, logger,
             [this, &model](const std::string& level) {
                 showLargeFundsLevel(model, level);
                 if (hooks_.refreshModel) hooks_.refreshModel();
             }),
      hooks_(std::move(hooks)) {
    // Every write that rules_ reports goes to recordChange with the value before and after it.
    rules_.onWritten(
        [this](std::string_view section, std::string_view key, const std::string& before,
               const std::string& after) { recordChange(section, key, before, after); });
    // textChanged also fires when setText is called, so values set by threshold() go through
    // rules_.thresholdEdited just as typed ones do.
    for (const auto& t : kThresholdEdits) {
        QLineEdit* e = edit(t.edit);
        connect(e, &QLineEdit::textChanged, this,
                [this, key = t.key, e] { thresholdEdited(key, e); });
    }
    // Ticking a box in code fires its handler as a click does: loading writes the flags back.
    for (std::size_t i = 0; i < alarmBoxes_.size(); ++i) {
        // The loop runs to alarmBoxes_.size() and indexes kAlarmBoxes, so the member array and the
        // table must be the same length.
        alarmBoxes_[i] = need<QCheckBox>(form_, kAlarmBoxes[i]);
        // Cleared before the handler is connected, so this reset writes nothing through rules_.
        alarmBoxes_[i]->setChecked(false);
        connect(alarmBoxes_[i], &QCheckBox::toggled, this,
                [this, i](bool on) { alarmSwitchToggled(static_cast<AlarmSwitch>(i), on); });
    }
    for (std::size_t i = 0; i < smsBoxes_.size(); ++i) {
        smsBoxes_[i] = need<QCheckBox>(form_, kSmsBoxes[i]);
        smsBoxes_[i]->setChecked(false);
        connect(smsBoxes_[i], &QCheckBox::toggled, this,
                [this, i](bool on) { smsSwitchToggled(static_cast<SmsSwitch>(i), on); });
    }
    interruptionSound_ = need<QCheckBox>(form_, control::kInterruptionSoundBox);
    // The box is ticked unless the stored value is exactly "0", so a missing or empty value leaves
    // it ticked. It is set before its handler is connected.
    interruptionSound_->setChecked(settings_.get(setting::kHealthSection, setting::kHealthSound) !=
                                   "0");
    connect(interruptionSound_, &QCheckBox::toggled, this,
            [this](bool on) { rules_.interruptionSoundSwitched(on); });
    connect(need<QPushButton>(form_, control::kChooseQuoteProgram1Button), &QPushButton::clicked,
            this, &SettingsTab::chooseQuoteProgram1);
    connect(need<QPushButton>(form_, control::kChooseQuoteProgram2Button), &QPushButton::clicked,
            this, &SettingsTab::chooseQuoteProgram2);
    connect(need<QPushButton>(form_, control::kApplyPhoneButton), &QPushButton::clicked, this,
            &SettingsTab::applyPhoneSettings);
    connect(need<QPushButton>(form_, control::kWebhooksButton), &QPushButton::clicked, this,
            [this] {
                // Each press builds a new dialog with 10-second timeouts. It gets the change log
                // only after loading, so edits made in it are recorded only then.
                WebhookDialog dialog(settings_, Timeouts::both(std::chrono::seconds(10)), form_,
                                     loaded_ ? changeLog_ : nullptr);
                dialog.exec();
            });
}

// Changes made before loading finishes, or with no change log set, are dropped.
void SettingsTab::recordChange(std::string_view section, std::string_view key,
                               const std::string& before, const std::string& after) const {
    if (loaded_ && changeLog_)
        changeLog_->recordChange(std::string(section), std::string(key), before, after);
}

QLineEdit* SettingsTab::edit(const char* name) const { return need<QLineEdit>(form_, name); }

// Linear search of the eight pairs. A key that is not in the table throws logic_error.
QLineEdit* SettingsTab::thresholdEdit(std::string_view key) const {
    for (const auto& t : kThresholdEdits)
        if (t.key == key) return edit(t.edit);
    throw std::logic_error("no edit for " + std::string(key));
}

// Sends the current state of every box to rules_, whether or not it was toggled.
void SettingsTab::syncSwitches() {
    for (std::size_t i = 0; i < alarmBoxes_.size(); ++i)
        rules_.alarmSwitched(static_cast<AlarmSwitch>(i), alarmBoxes_[i]->isChecked());
    for (std::size_t i = 0; i < smsBoxes_.size(); ++i)
        rules_.smsSwitched(static_cast<SmsSwitch>(i), smsBoxes_[i]->isChecked());
}

// --- start-up load ---

void SettingsTab::loginUrl(const std::string& url) {
    // navigateLogin gets the edit's text after setText, not the string that was passed in.
    QLineEdit* e = edit(control::kLoginUrlEdit);
    e->setText(QString::fromStdString(url));
    if (hooks_.navigateLogin) hooks_.navigateLogin(e->text());
}

// Any number other than 1 fills the second edit.
void SettingsTab::quoteProgram(int number, const std::string& path) {
    edit(number == 1 ? control::kQuoteProgram1Edit : control::kQuoteProgram2Edit)
        ->setText(QString::fromStdString(path));
}

void SettingsTab::threshold(std::string_view key, const std::string& text) {
    thresholdEdit(key)->setText(QString::fromStdString(text));
}

// rules_ hears the switch directly. setChecked then fires toggled only if the box's state changes.
// For example, a box cleared by the constructor and loaded as on reaches rules_ twice, while one
// loaded as off reaches it once.
void SettingsTab::alarmSwitch(AlarmSwitch s, bool on) {
    rules_.alarmSwitched(s, on);
    alarmBoxes_[static_cast<std::size_t>(s)]->setChecked(on);
}

void SettingsTab::smsSwitch(SmsSwitch s, bool on) {
    rules_.smsSwitched(s, on);
    smsBoxes_[static_cast<std::size_t>(s)]->setChecked(on);
}

void SettingsTab::smsSignature(const std::string& signature) {
    settings_.setSmsSignature(signature);  // the signature edit keeps the form's own text
}

// The stored phone setting is kept as given, while the two edits show first and second separately.
void SettingsTab::phone(const std::string& value, const std::string& first,
                        const std::string& second) {
    settings_.setPhoneSetting(value);
    edit(control::kPhone1Edit)->setText(QString::fromStdString(first));
    edit(control::kPhone2Edit)->setText(QString::fromStdString(second));
}

void SettingsTab::calendarUrl(const std::string& url) {
    if (hooks_.navigateCalendar) hooks_.navigateCalendar(QString::fromStdString(url));
}

// --- handlers ---

void SettingsTab::thresholdEdited(std::string_view key, const QLineEdit* e) {
    rules_.thresholdEdited(key, e->text().toStdString());
}

void SettingsTab::alarmSwitchToggled(AlarmSwitch s, bool on) { rules_.alarmSwitched(s, on); }

void SettingsTab::smsSwitchToggled(SmsSwitch s, bool on) { rules_.smsSwitched(s, on); }

// An empty path means the chooser was cancelled. The edit is filled before rules_ hears of the
// choice.
void SettingsTab::chooseQuoteProgram(int number, QLineEdit* target) {
    const QString path = FileChooser::chooseQuoteProgram(form_);
    if (path.isEmpty()) return;
    target->setText(path);
    rules_.quoteProgramChosen(number, path.toStdString());
}

void SettingsTab::chooseQuoteProgram1() {
    chooseQuoteProgram(1, edit(control::kQuoteProgram1Edit));
}
void SettingsTab::chooseQuoteProgram2() {
    chooseQuoteProgram(2, edit(control::kQuoteProgram2Edit));
}

// Reads all three edits when the button is pressed, so edits typed since the last press apply
// together.
void SettingsTab::applyPhoneSettings() {
    rules_.phoneApplied(edit(control::kPhone1Edit)->text().toStdString(),
                        edit(control::kPhone2Edit)->text().toStdString(),
                        edit(control::kSmsSignatureEdit)->text().toStdString());
}

}  // namespace vantrell
