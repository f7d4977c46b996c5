#include "core/settings/settings_store.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

// Header-only use: the templates are instantiated here, no library is linked.
#define SI_IMPLEMENTATION
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include "core/base/atomic_file.h"
#include "core/base/file_lock.h"
#include "core/base/settings_lock.h"
#include "core/base/text_codec.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace {

struct Default {
    std::string_view section, key, value;
};

// Every key with a documented default. Keys not listed default to empty ("loginurl",
// "hqsoft1", "hqsoft2", "smssign", "updatekey").
constexpr Default kDefaults[] = {
    {setting::kConfigSection, setting::kHighLowAlarmDistance, "5"},
    {setting::kConfigSection, setting::kHighLowHysteresis, "2"},
    {setting::kConfigSection, setting::kWatchedPlace, "泰安"},
    {setting::kConfigSection, setting::kPointValueWarning, "1000"},
    {setting::kConfigSection, setting::kPositionWarning, "10"},
    {setting::kConfigSection, setting::kCustomerFundsWarning, "10000"},
    {setting::kConfigSection, setting::kTransferWarning, "10000"},
    {setting::kConfigSection, setting::kLargeFundsLevel, "20"},
    {setting::kConfigSection, setting::kAlarmFlags, "111111"},
    {setting::kConfigSection, setting::kSmsFlags, "1111"},
    {setting::kConfigSection, setting::kPhoneNumbers, "110"},
    {setting::kConfigSection, setting::kLargeFundsWarning, "3"},
    {setting::kConfigSection, setting::kVersion, "1"},
    {setting::kConfigSection, setting::kUpdateUrl, "http://127.0.0.1/update/up.inf"},
    {setting::kConfigSection, setting::kSmsHost, "127.0.0.1:8080"},
    {setting::kConfigSection, setting::kSmsAccountKey, "7KQX-RTN-4826-WPLDV"},
    {setting::kConfigSection, setting::kSmsPassword, "qTranbZoPe"},
    {setting::kConfigSection, setting::kIpLocationHost, "127.0.0.1:8080"},
    {setting::kConfigSection, setting::kExemptIp, "10.0.0.172"},
    {setting::kHealthSection, setting::kHealthBlindAfter, "60"},
    {setting::kHealthSection, setting::kHealthQuoteStale, "120"},
    {setting::kHealthSection, setting::kHealthStationSilent, "120"},
    {setting::kHealthSection, setting::kHealthTradingHours, "Mon 08:00-Sat 04:00, !04:00-08:00"},
    {setting::kHealthSection, setting::kHealthSound, "1"},
    {setting::kHealthSection, setting::kHealthSms, "1"},
    {setting::kEscalationSection, setting::kEscalationKinds, "churujin,dazijin,chicang,zhongduan"},
    {setting::kEscalationSection, setting::kEscalationAfter1, "5"},
    {setting::kEscalationSection, setting::kEscalationAfter2, "15"},
    // Off until a desk turns it on: it pages people, and a journal kept before it may hold a
    // day of alarms nobody acknowledged.
    {setting::kEscalationSection, setting::kEscalationOn, "0"},
    // A public financial calendar.
    {setting::kWebSection, setting::kCalendarUrl, "https://rili.jin10.com/"},
};

std::string readAll(const std::filesystem::path& file, bool& exists) {
    std::ifstream in(file, std::ios::binary);
    exists = static_cast<bool>(in);
    if (!exists) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

[[noreturn]] void writeFailed(const std::filesystem::path& file, int err) {
    throw std::runtime_error("无法写入配置文件 " + file.string() + ": " +
                             std::generic_category().message(err));
}

// The save lock of the file, held until the end of the returned object.
std::unique_ptr<FileLock> lockForSave(const std::filesystem::path& file) {
    try {
        auto lock = openSettingsLock(file);
        lock->lock(kSaveSlot);
        return lock;
    } catch (const std::system_error& e) {
        writeFailed(file, e.code().value());
    }
}

}  // namespace

struct SettingsStore::Ini {
    Ini() { ini.SetSpaces(false); }  // key=value, as Windows profile files are written
    CSimpleIniA ini{true, false, false};
};

SettingsStore::SettingsStore(std::filesystem::path file)
    : file_(std::move(file)), ini_(std::make_unique<Ini>()) {
    for (auto& a : alarms_) a = true;
    for (auto& s : sms_) s = true;
    load();
    signature_ = get(setting::kSmsSignature);
}

SettingsStore::~SettingsStore() = default;

std::string SettingsStore::defaultValue(std::string_view section, std::string_view key) {
    for (const auto& d : kDefaults)
        if (d.section == section && d.key == key) return std::string(d.value);
    return {};
}

void SettingsStore::load() { load(*ini_); }

void SettingsStore::load(Ini& into) const {
    bool exists = false;
    std::string data = readAll(file_, exists);
    if (!exists) return;
    // Strip a UTF-8 byte order mark; anything that is not UTF-8 is the old 8-bit code page.
    if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);
    if (!isValidUtf8(data)) data = gb18030ToUtf8(data);
    if (into.ini.LoadData(data) < 0) throw std::runtime_error("无法读取配置文件 " + file_.string());
}

std::string SettingsStore::get(std::string_view key) const {
    return get(setting::kConfigSection, key);
}

std::string SettingsStore::get(std::string_view section, std::string_view key) const {
    const std::string s(section), k(key);
    std::lock_guard lock(mutex_);
    if (const char* v = ini_->ini.GetValue(s.c_str(), k.c_str(), nullptr)) return v;
    return defaultValue(section, key);
}

bool SettingsStore::has(std::string_view section, std::string_view key) const {
    const std::string s(section), k(key);
    std::lock_guard lock(mutex_);
    return ini_->ini.GetValue(s.c_str(), k.c_str(), nullptr) != nullptr;
}

void SettingsStore::set(std::string_view key, std::string_view value) {
    set(setting::kConfigSection, key, value);
}

void SettingsStore::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string s(section), k(key), v(value);
    if (v.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("配置项 " + k + " 的值含换行");
    std::lock_guard lock(mutex_);
    // A value the file holds already is not written again: a read-only config.ini (a service's)
    // stays quiet.
    const char* held = ini_->ini.GetValue(s.c_str(), k.c_str(), nullptr);
    if (held && v == held && unsaved_.empty()) return;
    if (ini_->ini.SetValue(s.c_str(), k.c_str(), v.c_str()) < 0)
        throw std::runtime_error("无法设置配置项 " + k);
    unsaved_.push_back({s, k, v});
    // Another process saving the same file waits until this save is done, and the other way
    // round: neither writes a file read before the other's save.
    const auto fileLock = lockForSave(file_);
    // The file as it is now, with this store's unwritten changes on top.
    auto fresh = std::make_unique<Ini>();
    load(*fresh);
    for (const auto& [cs, ck, cv] : unsaved_)
        if (fresh->ini.SetValue(cs.c_str(), ck.c_str(), cv.c_str()) < 0)
            throw std::runtime_error("无法设置配置项 " + ck);
    ini_ = std::move(fresh);
    save();
    unsaved_.clear();
}

void SettingsStore::save() const {
    std::string data;
    if (ini_->ini.Save(data, false) < 0) throw std::runtime_error("无法生成配置文件内容");
    try {
        writeFileAtomically(file_, data);
    } catch (const std::system_error& e) {
        writeFailed(file_, e.code().value());
    }
}

bool SettingsStore::alarmOn(AlarmSwitch s) const { return alarms_[static_cast<int>(s)]; }
void SettingsStore::setAlarmOn(AlarmSwitch s, bool on) { alarms_[static_cast<int>(s)] = on; }
bool SettingsStore::smsOn(SmsSwitch s) const { return sms_[static_cast<int>(s)]; }
void SettingsStore::setSmsOn(SmsSwitch s, bool on) { sms_[static_cast<int>(s)] = on; }

std::string SettingsStore::alarmFlags() const {
    std::string f;
    for (const auto& a : alarms_) f += a ? '1' : '0';
    return f;
}

std::string SettingsStore::smsFlags() const {
    std::string f;
    for (const auto& s : sms_) f += s ? '1' : '0';
    return f;
}

std::string SettingsStore::phoneSetting() const {
    std::lock_guard lock(mutex_);
    return phone_;
}

void SettingsStore::setPhoneSetting(std::string value) {
    std::lock_guard lock(mutex_);
    phone_ = std::move(value);
}

std::string SettingsStore::smsSignature() const {
    std::lock_guard lock(mutex_);
    return signature_;
}

void SettingsStore::setSmsSignature(std::string value) {
    std::lock_guard lock(mutex_);
    signature_ = std::move(value);
}

}  // namespace vantrell
