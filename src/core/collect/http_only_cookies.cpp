/*
 * Keeps the login browser's HttpOnly cookies in a map keyed by domain, path and name, so adding
 * the same triple again replaces the value, and appends those whose domain matches a host to
 * cookie text. The path only takes part in the key; matching is by domain alone.
 */
#include "core/collect/http_only_cookies.h"

namespace vantrell {
namespace {

// A cookie of `domain` (".example.com" or "example.com") goes to that host and its subdomains.
bool domainMatches(const std::string& host, std::string domain) {
    // A leading dot is dropped, so ".example.com" and "example.com" match the same hosts; "."
    // alone matches nothing.
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    if (domain.empty()) return false;
    if (host == domain) return true;
    // The suffix must follow a dot: "a.example.com" matches "example.com", "badexample.com" does
    // not.
    return host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

std::string HttpOnlyCookies::key(const std::string& domain, const std::string& path,
                                 const std::string& name) {
    return domain + '|' + path + '|' + name;
}

void HttpOnlyCookies::add(const std::string& domain, const std::string& path,
                          const std::string& name, const std::string& value) {
    cookies_[key(domain, path, name)] = {domain, name + '=' + value};
}

void HttpOnlyCookies::remove(const std::string& domain, const std::string& path,
                             const std::string& name) {
    cookies_.erase(key(domain, path, name));
}

std::string HttpOnlyCookies::mergeInto(std::string text, const std::string& host) const {
    if (host.empty()) return text;
    // The map is sorted by key, so cookies are appended in domain, path, name order; one name
    // under two paths is appended twice.
    for (const auto& [k, entry] : cookies_) {
        if (!domainMatches(host, entry.domain)) continue;
        if (!text.empty()) text += "; ";
        text += entry.pair;
    }
    return text;
}

}  // namespace vantrell
