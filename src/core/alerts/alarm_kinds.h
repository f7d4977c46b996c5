#pragma once

#include <span>
#include <string>

namespace vantrell {

// An alarm kind (its code, the sound file's name) and the name a desk reads.
struct AlarmKindName {
    const char* kind;
    const char* name;
};

// Every kind the monitor raises, in the order the journal page lists them; kinds of one name
// (the high and the low point) are next to each other.
std::span<const AlarmKindName> alarmKindNames();

// The name of the kind as a desk reads it; an unknown kind's code as it is.
std::string alarmKindName(const std::string& kind);

}  // namespace vantrell
