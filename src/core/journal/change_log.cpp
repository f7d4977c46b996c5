/*
 * Stamps a batch of setting changes with one shared time and the person's name, then hands it to
 * keep. Nothing is kept when keep is empty or when before and after do not differ.
 */
#include "core/journal/change_log.h"

#include <utility>

#include "core/base/clock.h"

namespace vantrell {

ChangeLog::ChangeLog(std::string by, Keep keep) : by_(std::move(by)), keep_(std::move(keep)) {}

void ChangeLog::recordChanges(const std::string& section, const SettingValues& before,
                              const SettingValues& after) const {
    // An empty keep means there is no journal.
    if (!keep_) return;
    auto changes = settingChanges(section, before, after);
    if (changes.empty()) return;
    // One timestamp is shared by all rows of a batch.
    const std::string at = formatDateTime(Clock::instance().now());
    for (auto& c : changes) {
        c.at = at;
        c.by = by_;
    }
    keep_(std::move(changes));
}

void ChangeLog::recordChange(const std::string& section, const std::string& key,
                             const std::string& before, const std::string& after) const {
    // One key becomes one-entry before and after maps.
    recordChanges(section, {{key, before}}, {{key, after}});
}

}  // namespace vantrell
