#pragma once

#include <string>

namespace vantrell {

// Resolves an IPv4 address text to a place name. Throws on failure.
class IpLookup {
  public:
    virtual ~IpLookup() = default;
    virtual std::string getIpAddress(const std::string& ip) = 0;
    // At close: ends a lookup in flight at once; every later uncached lookup fails (throws).
    virtual void abortTransfers() {}
};

}  // namespace vantrell
