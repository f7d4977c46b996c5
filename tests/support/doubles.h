#pragma once

#include <memory>

#include "core/settings/settings_store.h"
#include "support/temp_dir.h"

namespace vantrell::testing {

// A settings store on a fresh config.ini in its own temporary folder, removed at the end.
class TempSettings {
  public:
    TempSettings() : store_(std::make_unique<SettingsStore>(file())) {}
    ~TempSettings() { store_.reset(); }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;
    SettingsStore& store() { return *store_; }
    std::filesystem::path file() const { return dir_.path() / "config.ini"; }

  private:
    TempDir dir_{"vantrell-settings"};
    std::unique_ptr<SettingsStore> store_;
};

}  // namespace vantrell::testing
