#pragma once

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/alerts/alert_channels.h"
#include "core/base/logger.h"
#include "core/monitor/monitor_env.h"
#include "core/monitor/monitor_model.h"
#include "core/net/ip_lookup.h"
#include "core/settings/settings_store.h"
#include "support/doubles.h"

namespace vantrell::testing {

// Everything the processors send outside, in the order they sent it: "sound:<file>",
// "sms:<text>", "log:<line>".
struct Journal {
    std::vector<std::string> events;
};

// Each channel keeps what it was given and also writes it to the shared journal.
class FakeSound : public SoundPlayer {
  public:
    explicit FakeSound(Journal& j) : journal_(j) {}
    void play(const std::string& name) override {
        played.push_back(name);
        journal_.events.push_back("sound:" + name);
    }
    std::vector<std::string> played;

  private:
    Journal& journal_;
};

// Answers true unless `fails`; throws like a dead gateway when `throws`.
class FakeSms : public SmsSender {
  public:
    explicit FakeSms(Journal& j) : journal_(j) {}
    bool send(const std::string& text) override {
        sent.push_back(text);
        journal_.events.push_back("sms:" + text);
        if (whileSending) whileSending();
        if (throws) throw std::runtime_error("gateway down");
        return !fails;
    }
    std::vector<std::string> sent;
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
    void log(const std::string& line) override {
        lines.push_back(line);
        journal_.events.push_back("log:" + line);
    }
    std::vector<std::string> lines;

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

// A monitoring page at its initial state, every switch on, the default settings in a
// config.ini of its own, and channels that record what they are given.
struct ProcessorRig {
    TempSettings temp;
    SettingsStore& settings = temp.store();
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
