#pragma once

#include <cstdint>
#include <string>

namespace vantrell {

// One row of the journal's "ip_places" table: the place the IP-location service named for an
// address, kept so that a restart, and every station sharing the journal, need not ask again.
struct IpPlaceRow {
    std::string address;
    std::string place;
    std::string lookedUp;          // "yyyy-mm-dd hh:nn:ss", local time
    std::int64_t lookedUpUtc = 0;  // seconds since 1970-01-01 UTC

    friend bool operator==(const IpPlaceRow&, const IpPlaceRow&) = default;
};

}  // namespace vantrell
