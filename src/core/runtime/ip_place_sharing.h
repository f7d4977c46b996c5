#pragma once

#include <chrono>

namespace vantrell {

class AlarmOutputs;
class IpLocationService;

// How long the start waits for the journal's thread to read the kept places.
inline constexpr std::chrono::milliseconds kIpPlacesLoadBound{3000};

// The IP places kept in the journal's database: the service starts with those of the last 30
// days (a restart, or another station sharing the journal, asks the service for none of them),
// and every place the service names from now on is written to the journal on its own thread.
// Before the first lookup; without a journal it does nothing.
void shareIpPlaces(IpLocationService& service, AlarmOutputs& outputs);

}  // namespace vantrell
