#pragma once

#include <map>
#include <string>
#include <vector>

namespace vantrell {

// One change to a setting made by a person: one row of the journal's changes.
struct SettingChange {
    long long id = 0;
    std::string at;  // "yyyy-mm-dd hh:nn:ss"
    std::string by;  // the person's name
    std::string station;
    std::string section;  // config.ini's section, or the part of the journal changed
    std::string setting;  // the key
    std::string oldValue;
    std::string newValue;

    bool operator==(const SettingChange&) const = default;
};

// The settings of one section, by key.
using SettingValues = std::map<std::string, std::string>;

// The changes from `before` to `after` in section, by key; a key missing on one side reads as
// empty, an unchanged one gives none. The value of a secret (isSecretSetting) is written as
// kMaskedSecret, an empty one stays empty, so a record tells when it was set or cleared. Only
// section, setting and the values are filled in.
std::vector<SettingChange> settingChanges(const std::string& section, const SettingValues& before,
                                          const SettingValues& after);

}  // namespace vantrell
