#pragma once

#include <map>
#include <string>

namespace vantrell {

// The HttpOnly cookies of the login browser, which its pages' scripts cannot read, kept as the
// browser's cookie store reports them. The session cookie of the back office is one of them.
class HttpOnlyCookies {
  public:
    // A cookie added or changed; one per domain, path and name.
    void add(const std::string& domain, const std::string& path, const std::string& name,
             const std::string& value);
    void remove(const std::string& domain, const std::string& path, const std::string& name);

    // The script-visible cookie text followed by "name=value" of every kept cookie that the host
    // would be sent (its domain, or a parent domain), "; " between them. No host: none added.
    std::string mergeInto(std::string scriptCookies, const std::string& host) const;

  private:
    struct Entry {
        std::string domain;
        std::string pair;  // name=value
    };
    static std::string key(const std::string& domain, const std::string& path,
                           const std::string& name);
    std::map<std::string, Entry> cookies_;  // by domain, path and name
};

}  // namespace vantrell
