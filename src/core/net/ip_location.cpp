/*
 * Finds the place name of an IP address through a web service on the host named in settings, and
 * caches answers that carry a location. getIpAddress looks in the cache under the mutex. On a
 * miss, fetch asks the service with the address encoded, within bounded time and size, and decodes
 * the answer. Cache keys join the host and the address with a newline, so a changed host gets
 * entries of its own.
 */
#include "core/net/ip_location.h"

#include "core/base/text_codec.h"
#include "core/net/http_client.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"

namespace vantrell {
namespace {

constexpr std::string_view kLocationMarker = "\"location\":\"";

// The address comes from the back office: percent-encode everything but the unreserved
// characters, so it cannot change the query. A dotted address is unchanged.
std::string encodeQueryValue(std::string_view text) {
    // Each byte that is not unreserved becomes % followed by the hex digits of its high and low
    // nibble, so a space (0x20) becomes "%20".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string IpLocationService::decodeAnswer(const std::string& body,
                                            const std::string& contentType) {
    return declaredCharsetToUtf8(body, charsetOf(contentType));
}

IpLocationService::IpLocationService(SettingsStore& settings, Options options)
    : settings_(settings), options_(options) {}

IpLocationService::IpLocationService(SettingsStore& settings)
    : IpLocationService(settings, Options{}) {}

std::string IpLocationService::locationOf(const std::string& answer) {
    const auto p = answer.find(kLocationMarker);
    // With no marker the whole answer is the place; a marker with no closing quote gives an empty
    // name.
    if (p == std::string::npos) return answer;
    const auto b = p + kLocationMarker.size();
    const auto e = answer.find('"', b);
    return e == std::string::npos ? std::string() : answer.substr(b, e - b);
}

IpLocationService::Answer IpLocationService::fetch(const std::string& host,
                                                   const std::string& ip) const {
    HttpRequest request;
    request.url =
        "http://" + host + "/api.php?query=" + encodeQueryValue(ip) + "&co=&resource_id=6006";
    request.headers = {"Connection: Close"};
    request.timeouts = options_.timeouts.withTotalAtMost(kMaxLookupTime);
    request.maxBodyBytes = kMaxAnswerBytes;
    // Points at the flag that abortTransfers sets, so the abort reaches a lookup already in
    // flight.
    request.abort = &abort_;
    const HttpResponse response = httpRequest(request);
    const std::string answer = decodeAnswer(response.body, response.contentType);
    // wellFormed checks for the marker in the decoded answer, so getIpAddress keeps only answers
    // that carry the marker.
    return {locationOf(answer), answer.find(kLocationMarker) != std::string::npos};
}

std::optional<std::string> IpLocationService::cached(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
    return std::nullopt;
}

std::optional<std::string> IpLocationService::cachedLocation(const std::string& ip) {
    return cached(settings_.get(setting::kIpLocationHost) + '\n' + ip);
}

std::string IpLocationService::getIpAddress(const std::string& ip) {
    const std::string host = settings_.get(setting::kIpLocationHost);
    const std::string key = host + '\n' + ip;
    if (auto place = cached(key)) return *place;
    // The request runs outside the lock; two threads asking for one new address both ask.
    // An answer without a location (the service failing in its own way) is shown as it came
    // but not kept, so the next lookup of the address asks again.
    auto [place, wellFormed] = fetch(host, ip);
    if (!wellFormed) return place;
    keep(key, place);
    // The listener hears only places the service has just named, not cached or remembered ones.
    if (onLookedUp_) onLookedUp_(ip, place);
    return place;
}

void IpLocationService::remember(const std::string& ip, const std::string& place) {
    keep(settings_.get(setting::kIpLocationHost) + '\n' + ip, place);
}

void IpLocationService::keep(const std::string& key, const std::string& place) {
    std::lock_guard lock(mutex_);
    // emplace leaves an existing key untouched and adds nothing to order_, so each key sits in
    // order_ once; a cacheLimit of 0 keeps nothing. With a limit of 2 and a, b kept, keeping c
    // erases a.
    if (options_.cacheLimit > 0 && cache_.emplace(key, place).second) {
        order_.push_back(key);
        while (order_.size() > options_.cacheLimit) {
            cache_.erase(order_.front());
            order_.pop_front();
        }
    }
}

}  // namespace vantrell
