#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "core/net/http_client.h"
#include "core/updater/folder_probe.h"
#include "core/updater/installed_version.h"

namespace vantrell {

class SettingsStore;

// What the monitor says when a newer release is published but the updater could not write it.
inline constexpr const char* kInstallFolderReadOnlyText = "有新版本,但程序目录不可写";

struct UpdateDecision {
    bool startUpdater = false;
    std::string logLine;  // one line for the log page, empty when none
};

struct UpdateCheckOptions {
    // The installation the updater would write: its recorded version and whether it can be
    // written.
    std::filesystem::path installDir;
    Timeouts timeouts;
    const std::atomic<bool>* abort = nullptr;
    // The running program's version (tests give others).
    std::string builtInVersion = vantrell::builtInVersion();
    // The writability probe of the installation folder (tests replace it).
    std::function<bool(const std::filesystem::path&)> folderWritable = vantrell::folderWritable;
};

// The monitor's check at first show. Without a publisher key (see effectiveUpdateKey) updates
// are off: nothing is fetched and `logLine` says so. Otherwise GET "updateurl" (time-outs as
// given, no redirects, UTF-8) and compare field 0 with the installed version (see
// installedVersion: the built-in one or the recorded one, whichever is higher). The updater is
// due only when field 0 names another version, the manifest passes verifyManifest and
// verifyNewer (checked here so that a refused release never makes the monitor end) and the
// installation folder can be written (otherwise the updater would fail, and the monitor would
// end at every start); a refusal, a manifest short of fields 1 and 2 or a read-only
// installation folder is reported in `logLine`. Throws HttpError when the manifest cannot be
// fetched.
UpdateDecision checkForUpdate(const SettingsStore& settings, const UpdateCheckOptions& options);

// File name of the updater in the installation folder.
const char* updaterProgramName();

}  // namespace vantrell
