/*
 * Holds config.ini in memory as sections of key/value pairs in file order, guarded by a mutex. get
 * falls back to the built-in default table, and set rewrites the whole file at once. The alarm and
 * SMS switches live apart from the file in atomic flags that start ticked. They are read without
 * the mutex and can be turned into their flag strings.
 */
#include "shell/settings_store.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vantrell {
namespace {

struct Default {
    std::string_view section, key, value;
};

// Every key with a documented default. Keys not listed default to empty.
constexpr Default kDefaults[] = {
    {"config", "dzbjingbao", "5"},
    {"config", "ipyujing", "泰安"},
    {"config", "meidianjiazhiyujing", "1000"},
    {"config", "chicangyujing", "10"},
    {"config", "kehuzijinyujing", "10000"},
    {"config", "churujinyujing", "10000"},
    {"config", "dazijinedu", "20"},
    {"config", "setyujing", "111111"},
    {"config", "setsms", "1111"},
    {"config", "phoneno", "110"},
    {"config", "dazijinyujing", "3"},
    {"config", "version", "1"},
    {"config", "updateurl", "http://127.0.0.1/update/up.inf"},
    {"config", "smshost", "127.0.0.1:8080"},
    {"config", "smscdkey", "7KQX-RTN-4826-WPLDV"},
    {"config", "smspassword", "qTranbZoPe"},
    {"config", "iphost", "127.0.0.1:8080"},
    {"config", "mobileip", "10.0.0.172"},
    {"web", "cjrl", "http://127.0.0.1/calendar/"},
};

std::string trim(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    // Every switch starts ticked until something sets it.
    for (auto& a : alarms_) a = true;
    for (auto& s : sms_) s = true;
    load();
}

std::string SettingsStore::defaultValue(std::string_view section, std::string_view key) {
    for (const auto& d : kDefaults)
        if (d.section == section && d.key == key) return std::string(d.value);
    return {};
}

// Runs only from the constructor, before other threads can see the store, so it does not take the
// mutex.
void SettingsStore::load() {
    std::ifstream in(file_, std::ios::binary);
    // A missing or unreadable file leaves the data empty, so every get returns its default.
    if (!in) return;
    std::string line, section;
    while (std::getline(in, line)) {
        // Whitespace-only lines trim to empty and are skipped with blanks and ";" comments.
        line = trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            // Keys before any header land in the section named "", which save writes back as "[]".
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        auto it = std::find_if(data_.begin(), data_.end(),
                               [&](const auto& s) { return s.first == section; });
        if (it == data_.end()) it = data_.insert(data_.end(), {section, {}});
        // A key repeated in the file is stored twice. get and set use its first occurrence, and
        // save writes every occurrence back.
        it->second.emplace_back(key, value);
    }
}

std::string SettingsStore::get(std::string_view key) const { return get("config", key); }

std::string SettingsStore::get(std::string_view section, std::string_view key) const {
    std::lock_guard lock(mutex_);
    for (const auto& [name, keys] : data_) {
        if (name != section) continue;
        for (const auto& [k, v] : keys)
            if (k == key) return v;
    }
    // An absent section or key falls back to the table, and a key missing there too reads as
    // empty.
    return defaultValue(section, key);
}

void SettingsStore::set(std::string_view key, std::string_view value) {
    set("config", key, value);
}

void SettingsStore::set(std::string_view section, std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(data_.begin(), data_.end(),
                           [&](const auto& s) { return s.first == section; });
    // A new section or key goes at the end, so the file order of existing entries is kept.
    if (it == data_.end()) it = data_.insert(data_.end(), {std::string(section), {}});
    auto kv = std::find_if(it->second.begin(), it->second.end(),
                           [&](const auto& p) { return p.first == key; });
    if (kv == it->second.end())
        it->second.emplace_back(std::string(key), std::string(value));
    else
        kv->second = std::string(value);
    // The in-memory value has already changed when save throws.
    save();
}

void SettingsStore::save() const {
    std::ostringstream out;
    for (const auto& [name, keys] : data_) {
        out << '[' << name << "]\n";
        for (const auto& [k, v] : keys) out << k << '=' << v << '\n';
    }
    const auto tmp = std::filesystem::path(file_.string() + ".tmp");
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << out.str();
        f.flush();
        // flush before the check, so a failed write of the buffered text is seen here.
        if (!f) throw std::runtime_error("无法写入配置文件 " + file_.string());
    }
    std::filesystem::rename(tmp, file_);
}

bool SettingsStore::alarmOn(AlarmSwitch s) const { return alarms_[static_cast<int>(s)]; }
void SettingsStore::setAlarmOn(AlarmSwitch s, bool on) { alarms_[static_cast<int>(s)] = on; }
bool SettingsStore::smsOn(SmsSwitch s) const { return sms_[static_cast<int>(s)]; }
void SettingsStore::setSmsOn(SmsSwitch s, bool on) { sms_[static_cast<int>(s)] = on; }

std::string SettingsStore::alarmFlags() const {
    std::string f;
    // Flags follow enum order; with only Chicang off the text is "111011".
    for (const auto& a : alarms_) f += a ? '1' : '0';
    return f;
}

std::string SettingsStore::smsFlags() const {
    std::string f;
    for (const auto& s : sms_) f += s ? '1' : '0';
    return f;
}

}  // namespace vantrell
