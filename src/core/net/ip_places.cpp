/*
 * Runs IP lookups ahead of their use on a few threads and keeps each outcome, a place or a thrown
 * error, in IpPlaces. lookUpPlaces drops duplicate texts. Its runners then take addresses through
 * a shared index and record each result, both under one mutex. find rethrows a kept error, so a
 * caller meets the failure where it uses the place.
 */
#include "core/net/ip_places.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace vantrell {

void IpPlaces::add(const std::string& ip, std::string place) {
    // A later add or addFailure for the same address replaces the earlier outcome.
    outcomes_[ip] = Outcome{std::move(place), nullptr};
}

void IpPlaces::addFailure(const std::string& ip, std::exception_ptr error) {
    outcomes_[ip] = Outcome{{}, std::move(error)};
}

std::optional<std::string> IpPlaces::find(const std::string& ip) const {
    const auto it = outcomes_.find(ip);
    if (it == outcomes_.end()) return std::nullopt;
    if (it->second.error) std::rethrow_exception(it->second.error);
    return it->second.place;
}

IpPlaces lookUpPlaces(IpLookup& lookup, const std::vector<std::string>& addresses,
                      std::size_t maxInFlight, const std::atomic<bool>* stop) {
    // Views and pointers into addresses, which stays alive because every runner is joined before
    // return.
    std::vector<const std::string*> distinct;
    std::unordered_set<std::string_view> seen;
    for (const auto& ip : addresses)
        if (seen.insert(ip).second) distinct.push_back(&ip);

    IpPlaces places;
    std::mutex mutex;
    std::size_t next = 0;  // under mutex
    // Each runner takes the next address until none is left or the stop is set.
    auto runner = [&] {
        for (;;) {
            const std::string* ip = nullptr;
            {
                std::lock_guard lock(mutex);
                if (next == distinct.size() || (stop && stop->load())) return;
                ip = distinct[next++];
            }
            try {
                std::string place = lookup.getIpAddress(*ip);
                std::lock_guard lock(mutex);
                places.add(*ip, std::move(place));
            } catch (...) {
                std::lock_guard lock(mutex);
                places.addFailure(*ip, std::current_exception());
            }
        }
    };
    // At least one runner and at most one per distinct address: maxInFlight 0 with five addresses
    // gives 1, and 8 with three gives 3.
    const std::size_t count = std::min(std::max<std::size_t>(maxInFlight, 1), distinct.size());
    std::vector<std::thread> runners;
    runners.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        try {
            runners.emplace_back(runner);
        } catch (const std::system_error&) {
            break;  // no thread to be had: the runners started do the rest
        }
    }
    // When no thread could start, or there are no addresses, the caller runs the loop itself; with
    // nothing to do it returns at once.
    if (runners.empty()) runner();
    for (auto& t : runners) t.join();
    return places;
}

}  // namespace vantrell
