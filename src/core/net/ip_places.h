#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/net/ip_lookup.h"

namespace vantrell {

// Addresses looked up ahead of their use, each with what its lookup gave: the place name, or
// the error it threw.
class IpPlaces {
  public:
    void add(const std::string& ip, std::string place);
    void addFailure(const std::string& ip, std::exception_ptr error);

    // The place of ip as its lookup gave it; rethrows the lookup's error. Empty when ip was
    // not looked up.
    std::optional<std::string> find(const std::string& ip) const;
    std::size_t size() const { return outcomes_.size(); }

  private:
    struct Outcome {
        std::string place;
        std::exception_ptr error;
    };
    std::unordered_map<std::string, Outcome> outcomes_;
};

// Looks up every address (each text once) through lookup, at most maxInFlight at a time, each
// on a thread of its own, and returns once all have ended. No lookup starts after stop is set;
// those addresses stay unknown.
IpPlaces lookUpPlaces(IpLookup& lookup, const std::vector<std::string>& addresses,
                      std::size_t maxInFlight, const std::atomic<bool>* stop = nullptr);

}  // namespace vantrell
