#pragma once

#include <string>

#include "core/net/http_client.h"

namespace vantrell {

class SettingsStore;

struct UpdateDecision {
    bool startUpdater = false;
    std::string logLine;  // one line for the log page, empty when none
};

// The monitor's check at first show: GET "updateurl" (time-outs as given, no redirects,
// UTF-8) and compare field 0 with "version". The updater is due only when field 0 differs and
// fields 1 and 2 exist; a manifest short of them is reported in `logLine`. Throws HttpError
// when the manifest cannot be fetched.
UpdateDecision checkForUpdate(const SettingsStore& settings, Timeouts timeouts = {});

// File name of the updater in the installation folder.
const char* updaterProgramName();

}  // namespace vantrell
