#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core/base/logger.h"
#include "core/settings/settings_store.h"

namespace vantrell::test {

// Log lines kept in memory.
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
    TempSettings() {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("vantrell-alerts-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        store_ = std::make_unique<SettingsStore>(dir_ / "config.ini");
    }
    ~TempSettings() {
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SettingsStore& store() { return *store_; }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<SettingsStore> store_;
};

}  // namespace vantrell::test
