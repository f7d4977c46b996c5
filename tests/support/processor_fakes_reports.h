#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/alerts/alert_channels.h"
#include "core/net/ip_lookup.h"
#include "core/monitor/monitor_env.h"
#include "core/base/logger.h"
#include "core/settings/settings_store.h"

namespace vantrell::test {

struct RecordingSound : SoundPlayer {
    std::vector<std::string> played;
    void play(const std::string& name) override { played.push_back(name); }
};

struct RecordingSms : SmsSender {
    std::vector<std::string> sent;
    // Runs during the send, as events handled while the window waits for the gateway.
    std::function<void()> whileSending;
    bool send(const std::string& text) override {
        sent.push_back(text);
        if (whileSending) whileSending();
        return true;
    }
};

struct RecordingLogger : Logger {
    std::vector<std::string> lines;
    void log(const std::string& logstr) override { lines.push_back(logstr); }
};

struct FakeIpLookup : IpLookup {
    std::vector<std::string> asked;
    std::string getIpAddress(const std::string& ip) override {
        asked.push_back(ip);
        return "本地";
    }
};

// A config.ini of its own in a fresh temporary folder, removed with the object.
class TempSettingsFile {
  public:
    TempSettingsFile() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "proc2-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
    }
    ~TempSettingsFile() { std::filesystem::remove_all(dir_); }
    TempSettingsFile(const TempSettingsFile&) = delete;
    TempSettingsFile& operator=(const TempSettingsFile&) = delete;
    std::filesystem::path file() const { return dir_ / "config.ini"; }

  private:
    std::filesystem::path dir_;
};

// A fresh monitoring page with recording channels, for one test.
struct Proc2Env {
    TempSettingsFile tmp;
    MonitorModel model;
    SettingsStore settings{tmp.file()};
    RecordingSound sound;
    RecordingSms sms;
    RecordingLogger logger;
    FakeIpLookup ip;
    MonitorEnv env{model, settings, sound, sms, logger, ip};
};

}  // namespace vantrell::test
