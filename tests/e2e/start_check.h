#pragma once

#include <string>
#include <vector>

namespace vantrell::e2e {

// Runs the monitor (program and first arguments, e.g. {"Vantrell", "--headless"}) for a few
// seconds against a simulator and checks the start: each of the nine tasks polled with the
// session's cookie and id, and the log and snapshot free of the cookie's values.
void checkStartPollsTheNineTasks(const std::vector<std::string>& program);

}  // namespace vantrell::e2e
