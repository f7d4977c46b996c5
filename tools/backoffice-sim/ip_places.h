#pragma once

#include <string>

#include "sim_random.h"

namespace vantrell::sim {

// The place that the IP-location service reports for an address: fixed per address, with the
// ranges 60.216.x.x and 124.133.x.x in 泰安 and private ranges on the local network.
std::string ipLocation(const std::string& ip);
// A public address outside the 泰安 ranges, and one inside them.
std::string randomPublicIp(SimRandom& rng);
std::string randomTaianIp(SimRandom& rng);

}  // namespace vantrell::sim
