#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/net/http_client.h"
#include "core/net/ip_lookup.h"

namespace vantrell {

class SettingsStore;

// The IP-location web service on the host of the setting "iphost": GET
// /api.php?query=<ip>&co=&resource_id=6006, answer decoded by its declared charset (UTF-8 when
// it declares none). The place name is the text after the first "location":" up to the next
// quote; an answer without that member is the place name whole.
// Successful lookups (answers that name a location) are kept for the life of the process (up to
// cacheLimit addresses, the oldest dropped first), so the rows rebuilt on every answer cost no
// request; failures are not kept and throw (HttpError). Safe to use from several threads.
class IpLocationService : public IpLookup {
  public:
    struct Options {
        Timeouts timeouts;
        // Twice the customers of the largest member units, so that a day's logins stay.
        std::size_t cacheLimit = 40000;
    };
    // The longest a lookup takes, so a trickling service cannot hold one.
    static constexpr std::chrono::milliseconds kMaxLookupTime = std::chrono::minutes(1);
    // The longest answer read; a longer one fails the lookup.
    static constexpr std::int64_t kMaxAnswerBytes = 64 * 1024LL;

    IpLocationService(SettingsStore& settings, Options options);
    explicit IpLocationService(SettingsStore& settings);

    std::string getIpAddress(const std::string& ip) override;
    void abortTransfers() override { abort_.store(true); }
    // The cached place name of ip, without asking the service.
    std::optional<std::string> cachedLocation(const std::string& ip);
    // Keeps a place found earlier (the journal's) as if the service had just named it.
    void remember(const std::string& ip, const std::string& place);
    // Told every place the service names from now on (on the thread that asked). Set before
    // the first lookup.
    void onLookedUp(std::function<void(const std::string& ip, const std::string& place)> fn) {
        onLookedUp_ = std::move(fn);
    }

    // The place name in a decoded answer of the service.
    static std::string locationOf(const std::string& answer);
    // An answer's bytes as UTF-8, by the charset of its Content-Type (UTF-8 when none).
    static std::string decodeAnswer(const std::string& body, const std::string& contentType);

  private:
    struct Answer {
        std::string place;
        bool wellFormed = false;  // the answer names a location
    };
    Answer fetch(const std::string& host, const std::string& ip) const;
    std::optional<std::string> cached(const std::string& key);
    void keep(const std::string& key, const std::string& place);

    SettingsStore& settings_;
    Options options_;
    std::function<void(const std::string&, const std::string&)> onLookedUp_;
    std::atomic<bool> abort_{false};
    std::mutex mutex_;
    std::unordered_map<std::string, std::string> cache_;
    std::deque<std::string> order_;  // cache keys, oldest first
};

}  // namespace vantrell
