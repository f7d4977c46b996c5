#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrell {

// The six "开启" alarm switches, in the order of the "setyujing" flag string.
enum class AlarmSwitch { Dzbbaojing, Ipyujing, Meidianjiazhi, Chicang, Kehuzijin, Churujin };
// The four "短信" SMS switches, in the order of the "setsms" flag string.
enum class SmsSwitch { Chicangmingxi, Meidianjiazhi, Churujin, Dazijin };

// config.ini: every setting of the monitor, read with its default and written key by key the
// moment it changes. Safe to use from any thread: workers read thresholds and switches here.
class SettingsStore {
public:
    // Opens (does not create) the file; a missing file reads as all defaults.
    explicit SettingsStore(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }

    // [config] key, or its documented default when absent.
    std::string get(std::string_view key) const;
    std::string get(std::string_view section, std::string_view key) const;
    // Writes the key and saves the file at once (temporary file, then rename). Throws
    // std::runtime_error when the file cannot be written; the old file then stays.
    void set(std::string_view key, std::string_view value);
    void set(std::string_view section, std::string_view key, std::string_view value);

    // The switches as their boxes show them. Set by the settings tab (or by the load of the
    // flag strings); read by the alarm checks at the moment they check.
    bool alarmOn(AlarmSwitch s) const;
    void setAlarmOn(AlarmSwitch s, bool on);
    bool smsOn(SmsSwitch s) const;
    void setSmsOn(SmsSwitch s, bool on);
    // "setyujing" / "setsms" text of the current switch states ("1" ticked, "0" not).
    std::string alarmFlags() const;
    std::string smsFlags() const;

    // Documented default of a key, empty when it has none.
    static std::string defaultValue(std::string_view section, std::string_view key);

private:
    void load();
    void save() const;  // caller holds mutex_

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    // section -> key -> value, in file order.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> data_;
    std::array<std::atomic<bool>, 6> alarms_{};
    std::array<std::atomic<bool>, 4> sms_{};
};

}  // namespace vantrell
