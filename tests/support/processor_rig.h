#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/monitor/monitor_env.h"
#include "core/monitor/monitor_model.h"
#include "core/net/ip_lookup.h"
#include "core/settings/settings_store.h"
#include "support/doubles.h"
#include "support/event_journal.h"
#include "support/recording_logger.h"
#include "support/recording_sms_sender.h"
#include "support/recording_sound_player.h"

namespace vantrell::testing {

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
    RecordingSoundPlayer sound{&journal};
    RecordingSmsSender sms{&journal};
    RecordingLogger logger{&journal};
    FakeIpLookup ip;
    MonitorEnv env{model, settings, sound, sms, logger, ip};

    std::vector<std::string> takeEvents() { return std::exchange(journal.events, {}); }
    const std::vector<ListRow>& rows(std::string_view list) const { return model.list(list).rows; }
};

}  // namespace vantrell::testing
