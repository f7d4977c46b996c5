#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "core/net/http_client.h"
#include "core/updater/installed_version.h"

namespace vantrell {

class SettingsStore;

struct UpdateDecision {
    bool startUpdater = false;
    std::string logLine;  // one line for the log page, empty when none
};

struct UpdateCheckOptions {
    // The installation: its recorded version.
    std::filesystem::path installDir;
    Timeouts timeouts;
    const std::atomic<bool>* abort = nullptr;
    // The running program's version (tests give others).
    std::string builtInVersion = vantrell::builtInVersion();
};

// The monitor's check at first show. Without a publisher key (see effectiveUpdateKey) updates
// are off: nothing is fetched and `logLine` says so. Otherwise GET "updateurl" (time-outs as
// given, no redirects, UTF-8) and compare field 0 with the installed version (see
// installedVersion: the built-in one or the recorded one, whichever is higher). The updater is
// due only when field 0 names another version, the manifest passes verifyManifest and
// verifyNewer (checked here so that a refused release never makes the monitor end); a refusal
// or a manifest short of fields 1 and 2 is reported in `logLine`. Throws HttpError when the
// manifest cannot be fetched.
UpdateDecision checkForUpdate(const SettingsStore& settings, const UpdateCheckOptions& options);

// File name of the updater in the installation folder.
const char* updaterProgramName();

}  // namespace vantrell
