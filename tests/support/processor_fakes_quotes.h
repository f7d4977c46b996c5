#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/alerts/alert_channels.h"
#include "core/net/ip_lookup.h"
#include "core/monitor/monitor_env.h"
#include "core/monitor/monitor_model.h"
#include "core/base/logger.h"
#include "core/settings/settings_store.h"

namespace vantrell::testing {

// Everything the processors send outside, in the order they sent it: "sound:<file>",
// "sms:<text>", "log:<line>".
struct Journal {
    std::vector<std::string> events;
};

class FakeSound : public SoundPlayer {
  public:
    explicit FakeSound(Journal& j) : journal_(j) {}
    void play(const std::string& name) override { journal_.events.push_back("sound:" + name); }

  private:
    Journal& journal_;
};

class FakeSms : public SmsSender {
  public:
    explicit FakeSms(Journal& j) : journal_(j) {}
    bool send(const std::string& text) override {
        journal_.events.push_back("sms:" + text);
        if (whileSending) whileSending();
        if (throws) throw std::runtime_error("gateway down");
        return !fails;
    }
    bool fails = false;
    bool throws = false;
    // Runs during the send, as events handled while the window waits for the gateway.
    std::function<void()> whileSending;

  private:
    Journal& journal_;
};

class FakeLogger : public Logger {
  public:
    explicit FakeLogger(Journal& j) : journal_(j) {}
    void log(const std::string& line) override { journal_.events.push_back("log:" + line); }

  private:
    Journal& journal_;
};

// Places by address; unknown addresses are "局域网". Addresses in `failing` throw.
class FakeIpLookup : public IpLookup {
  public:
    std::string getIpAddress(const std::string& ip) override {
        ++calls;
        if (failing.contains(ip)) throw std::runtime_error("Socket Error # 10060 " + ip);
        const auto it = places.find(ip);
        return it == places.end() ? "局域网" : it->second;
    }
    std::map<std::string, std::string> places;
    std::set<std::string> failing;
    int calls = 0;
};

// A settings store on a config.ini of its own in a fresh temporary folder.
class TempSettings {
  public:
    TempSettings() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "proc1_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        dir_ = tmpl;
    }
    ~TempSettings() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path file() const { return dir_ / "config.ini"; }

  private:
    std::filesystem::path dir_;
};

// A model at its initial state with every switch on and the default settings.
struct ProcessorRig {
    TempSettings temp;
    SettingsStore settings{temp.file()};
    MonitorModel model;
    Journal journal;
    FakeSound sound{journal};
    FakeSms sms{journal};
    FakeLogger logger{journal};
    FakeIpLookup ip;
    MonitorEnv env{model, settings, sound, sms, logger, ip};

    std::vector<std::string> takeEvents() { return std::exchange(journal.events, {}); }
    const std::vector<ListRow>& rows(std::string_view list) const { return model.list(list).rows; }
};

}  // namespace vantrell::testing
