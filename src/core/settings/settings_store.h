#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

// The six "开启" alarm switches, in the order of the "setyujing" flag string.
enum class AlarmSwitch { HighLow, IpWarning, PointValue, Positions, CustomerFunds, Transfers };
// The four "短信" SMS switches, in the order of the "setsms" flag string.
enum class SmsSwitch { PositionDetails, PointValue, Transfers, LargeFunds };

// config.ini: every setting of the monitor, read with its default and written key by key the
// moment it changes. Safe to use from any thread: workers read thresholds and switches here.
//
// The file is written as UTF-8. A file that is not valid UTF-8 comes from the Windows 8-bit
// code page (936) and is read as GB18030, so Chinese values of an old file survive.
class SettingsStore {
  public:
    // Opens (does not create) the file; a missing file reads as all defaults.
    explicit SettingsStore(std::filesystem::path file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::filesystem::path& file() const { return file_; }

    // [config] key, or its documented default when absent. A present but empty key reads as
    // empty.
    std::string get(std::string_view key) const;
    std::string get(std::string_view section, std::string_view key) const;
    // Writes the key onto the file as it is now (an edit made by hand while the monitor runs
    // stays), and nothing when the file holds that value already: under the store's lock and
    // the file's save lock (config.ini.lock, which other processes saving the file take too),
    // re-reads the file, changes this one key and saves the whole file at once: a temporary file
    // of its own in the same folder, flushed to disk, then renamed over config.ini. Throws
    // std::runtime_error when the file cannot be written; the old file then stays as it was,
    // while the new value is kept in memory (readers see what the control shows) and goes out
    // with the next successful write. A value holding CR or LF, which would start a key of its
    // own in the file, is refused with std::invalid_argument and changes nothing.
    void set(std::string_view key, std::string_view value);
    void set(std::string_view section, std::string_view key, std::string_view value);
    // True when the key is present in the file's data.
    bool has(std::string_view section, std::string_view key) const;

    // The switches as their boxes show them. Set by the settings tab (or by the load of the
    // flag strings); read by the alarm checks at the moment they check.
    bool alarmOn(AlarmSwitch s) const;
    void setAlarmOn(AlarmSwitch s, bool on);
    bool smsOn(SmsSwitch s) const;
    void setSmsOn(SmsSwitch s, bool on);
    // "setyujing" / "setsms" text of the current switch states ("1" ticked, "0" not).
    std::string alarmFlags() const;
    std::string smsFlags() const;

    // Values in force for the SMS sender. The phone setting is empty until the start-up load
    // puts it into the phone edits (a load stopped before them leaves both empty), then set by
    // "设置生效"; the signature only at start (a signature applied later is stored in "smssign"
    // and used from the next start on). Not written by these setters.
    std::string phoneSetting() const;
    void setPhoneSetting(std::string value);
    std::string smsSignature() const;
    void setSmsSignature(std::string value);

    // Documented default of a key, empty when it has none.
    static std::string defaultValue(std::string_view section, std::string_view key);

  private:
    struct Ini;
    void load();
    void load(Ini& into) const;
    void save() const;  // caller holds mutex_

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::unique_ptr<Ini> ini_;
    // Changes not yet written (the last write failed): applied again onto the next write.
    std::vector<std::array<std::string, 3>> unsaved_;
    std::string phone_, signature_;
    std::array<std::atomic<bool>, 6> alarms_{};
    std::array<std::atomic<bool>, 4> sms_{};
};

}  // namespace vantrell
