#pragma once

#include <string>
#include <vector>

namespace vantrell::e2e {

// CPU seconds (user + system) that process pid has used so far; 0 when it is gone.
double cpuSeconds(int pid);
// The same for the threads of pid not named `exceptThreads` (their /proc comm).
double cpuSecondsExcept(int pid, const std::string& exceptThreads);
// The processes started by pid, and theirs in turn (the browser's helper processes).
std::vector<int> descendants(int pid);

}  // namespace vantrell::e2e
