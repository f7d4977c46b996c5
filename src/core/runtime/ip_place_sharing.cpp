/*
 * Seeds the IP location service from places stored in the journal, then has each newly looked-up
 * place stored back through the outputs.
 */
#include "core/runtime/ip_place_sharing.h"

#include "core/net/ip_location.h"
#include "core/runtime/alarm_outputs.h"

namespace vantrell {

void shareIpPlaces(IpLocationService& service, AlarmOutputs& outputs) {
    if (!outputs.journal()) return;
    for (const auto& row : outputs.storedIpPlaces(kIpPlacesLoadBound))
        service.remember(row.address, row.place);
    service.onLookedUp([&outputs](const std::string& address, const std::string& place) {
        outputs.keepIpPlace(address, place);
    });
}

}  // namespace vantrell
