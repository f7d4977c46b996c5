#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/journal/setting_change.h"

namespace vantrell {

// The changes a person makes to the settings, each a row of the journal's changes: stamped
// with the time and the person, then handed to `keep` (the journal writer's queue, so that
// the caller never waits on the database). Without a journal, keep is empty and nothing is
// kept.
class ChangeLog {
  public:
    using Keep = std::function<void(std::vector<SettingChange>)>;

    ChangeLog(std::string by, Keep keep);

    // Records the changes from before to after in section (settingChanges: secrets as "***").
    void recordChanges(const std::string& section, const SettingValues& before,
                       const SettingValues& after) const;
    // One key's change.
    void recordChange(const std::string& section, const std::string& key, const std::string& before,
                      const std::string& after) const;

  private:
    std::string by_;
    Keep keep_;
};

}  // namespace vantrell
