/*
 * Connects two AlarmOutputs callbacks to the HealthWatch and stamps each report with the clock's
 * steady milliseconds. The destructor clears both, because the lambdas hold a reference to the
 * watch.
 */
#include "core/runtime/health_feed.h"

#include "core/base/clock.h"

namespace vantrell {

HealthFeed::HealthFeed(AlarmOutputs& outputs, HealthWatch& watch) : outputs_(outputs) {
    outputs.onJournalHealth([&watch](bool failing, const std::string& reason) {
        watch.onJournalWrite(failing, reason, Clock::instance().steadyMs());
    });
    outputs.onStations([&watch](const std::vector<StationBeat>& beats) {
        std::vector<StationSeen> others;
        others.reserve(beats.size());
        for (const StationBeat& b : beats)
            others.push_back({b.station, b.lastSeen, b.state == kStationRunning});
        watch.onStations(others, Clock::instance().steadyMs());
    });
}

HealthFeed::~HealthFeed() {
    outputs_.onJournalHealth({});
    outputs_.onStations({});
}

}  // namespace vantrell
