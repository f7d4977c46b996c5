#pragma once

#include <cstdint>
#include <string>

namespace vantrell {

// A station's state in its heartbeat row.
inline constexpr const char* kStationRunning = "running";
inline constexpr const char* kStationStopped = "stopped";

// One row of the journal's "stations" table: the last heartbeat of a monitor sharing the
// journal. Each station writes its own row only.
//
// lastSeen is the station's local wall-clock time, for people to read; stations in one time
// zone order it as text. lastSeenUtc is the same moment in seconds since 1970-01-01 UTC
// (Clock::unixMs()), comparable between stations in different time zones. Both come from the
// station's own clock: a watcher that must not trust another machine's clock judges a station
// silent by how long its row has stayed unchanged on the watcher's own clock.
struct StationBeat {
    std::string station;
    std::string lastSeen;  // "yyyy-mm-dd hh:nn:ss", the station's local time
    std::int64_t lastSeenUtc = 0;
    std::string version;  // the station's [config] "version"
    std::string state;    // kStationRunning or kStationStopped

    friend bool operator==(const StationBeat&, const StationBeat&) = default;
};

}  // namespace vantrell
