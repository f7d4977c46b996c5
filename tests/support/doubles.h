#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/logger.h"
#include "core/settings/settings_store.h"
#include "support/temp_dir.h"

namespace vantrell::testing {

// Log lines kept in memory; safe to write from worker threads.
class MemoryLogger : public Logger {
  public:
    void log(const std::string& logstr) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(logstr);
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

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
