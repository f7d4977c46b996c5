#pragma once

#include <string>
#include <vector>

namespace vantrell::testing {

// Everything the doubles sent outside, in the order they sent it: "sound:<file>", "sms:<text>",
// "log:<line>". Filled from one thread (the processors run on the main thread).
struct Journal {
    std::vector<std::string> events;
};

}  // namespace vantrell::testing
