/*
 * Lists which settings of one section differ between two snapshots, with secret values masked.
 */
#include "core/journal/setting_change.h"

#include "core/settings/secret_settings.h"

namespace vantrell {
namespace {

std::string valueOf(const SettingValues& values, const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

}  // namespace

std::vector<SettingChange> settingChanges(const std::string& section, const SettingValues& before,
                                          const SettingValues& after) {
    // The union of both key sets, in key order since SettingValues is a std::map. insert keeps
    // before's value for a shared key, but only the keys are read here.
    SettingValues keys = before;
    keys.insert(after.begin(), after.end());
    std::vector<SettingChange> out;
    for (const auto& entry : keys) {
        const std::string& key = entry.first;
        std::string old = valueOf(before, key), now = valueOf(after, key);
        if (old == now) continue;
        // Masking comes after the comparison, so a secret changed from one non-empty value to
        // another still gives a row, with both sides masked.
        if (isSecretSetting(section, key)) {
            if (!old.empty()) old = kMaskedSecret;
            if (!now.empty()) now = kMaskedSecret;
        }
        SettingChange c;
        c.section = section;
        c.setting = key;
        c.oldValue = std::move(old);
        c.newValue = std::move(now);
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace vantrell
