#pragma once

#include <string>

#include "sim_random.h"

namespace vantrell::sim {

// Realistic texts for the generated member unit.
std::string randomPersonName(SimRandom& rng);
std::string randomOrganisation(SimRandom& rng);
std::string randomBroker(SimRandom& rng);
std::string randomBank(SimRandom& rng);
std::string randomPhone(SimRandom& rng);

}  // namespace vantrell::sim
