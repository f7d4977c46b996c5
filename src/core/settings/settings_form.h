#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/base/logger.h"
#include "core/settings/settings_store.h"

namespace vantrell {

// The settings tab's rules without its widgets: every change of an edit or a switch is written
// to config.ini at once. The window's tab hands its controls' changes here, the headless mode
// hands the start-up load; both get the same keys and flag strings. A failed write goes to the
// log; the value stays in memory.
class SettingsForm {
  public:
    // Takes the large-funds level text ("dazijinedu") each time it changes.
    using LevelHook = std::function<void(const std::string& level)>;

    // Every edit starts empty and every switch off, in the store too.
    SettingsForm(SettingsStore& store, Logger& logger, LevelHook largeFundsLevel = {});

    // The threshold edit of `key` (one of kThresholdKeys) now shows `text`. An edit reports
    // only changes: an unchanged text writes nothing.
    void thresholdEdited(std::string_view key, const std::string& text);
    // A box of the alarm or SMS row now shows `on`. The store's switch follows; when the box
    // changed, the row's flag string is rewritten ("setyujing", "setsms": '1' ticked, '0' not,
    // in box order).
    void alarmSwitched(AlarmSwitch s, bool on);
    void smsSwitched(SmsSwitch s, bool on);
    // "选择": the chosen quote program `number` (1 or 2), written as "hqsoft1"/"hqsoft2".
    void quoteProgramChosen(int number, const std::string& path);
    // "设置生效": the phone setting built from the two phone edits, and the signature edit.
    void phoneApplied(const std::string& first, const std::string& second,
                      const std::string& signature);

    // The sound switch of the monitor's interruptions ("监控中断"), written to [health] sound.
    void interruptionSoundSwitched(bool on);

    // Called after each write that changed a key's value (also when config.ini could not be
    // written: the value is in force), with the value before and after.
    using Written = std::function<void(std::string_view section, std::string_view key,
                                       const std::string& before, const std::string& after)>;
    void onWritten(Written written) { written_ = std::move(written); }

    bool alarmOn(AlarmSwitch s) const { return alarms_[static_cast<std::size_t>(s)]; }
    bool smsOn(SmsSwitch s) const { return sms_[static_cast<std::size_t>(s)]; }

    // Writes a key of the form's (a failed write goes to the log, a refused value changes
    // nothing), and tells onWritten.
    void write(std::string_view section, std::string_view key, const std::string& value);

  private:
    void write(std::string_view key, const std::string& value);

    SettingsStore& store_;
    Logger& logger_;
    LevelHook largeFundsLevel_;
    Written written_;
    std::map<std::string, std::string, std::less<>> thresholds_;
    std::array<bool, 6> alarms_{};
    std::array<bool, 4> sms_{};
};

}  // namespace vantrell
