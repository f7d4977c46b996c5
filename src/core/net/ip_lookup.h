#pragma once

#include <string>

namespace vantrell {

// Resolves an IPv4 address text to a place name. Throws on failure.
class IpLookup {
  public:
    virtual ~IpLookup() = default;
    virtual std::string getIpAddress(const std::string& ip) = 0;
};

}  // namespace vantrell
