/*
 * Decides at the monitor's first show whether the updater should be started, and the updater's
 * executable name on each platform. The check stops at the first reason not to update, leaving
 * startUpdater false. Every stop sets a log line except two: an empty manifest, or one that names
 * the installed version.
 */
#include "core/updater/update_check.h"

#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"
#include "core/updater/manifest.h"
#include "core/updater/release_verify.h"

namespace vantrell {

UpdateDecision checkForUpdate(const SettingsStore& settings, const UpdateCheckOptions& options) {
    UpdateDecision d;
    const std::string key = effectiveUpdateKey(settings.get(setting::kUpdateKey));
    if (key.empty()) {
        d.logLine = kUpdatesOffText;
        return d;
    }
    const Manifest m =
        fetchManifest(settings.get(setting::kUpdateUrl), options.timeouts, options.abort);
    const std::string installed = installedVersion(options.installDir, options.builtInVersion);
    // An empty manifest, or one that names the installed version, is no news: the decision stays
    // empty with no log line.
    if (m.empty() || namesInstalledVersion(m, installed)) return d;
    if (!m.complete()) {
        d.logLine = "升级清单不完整,未升级";
        return d;
    }
    // Verification errors are caught and turned into a log line so the monitor does not end; an
    // HttpError from fetchManifest still propagates to the caller.
    try {
        verifyManifest(m, key);
        verifyNewer(m, installed);
    } catch (const VerifyError& e) {
        d.logLine = std::string("升级被拒绝:") + e.what();
        return d;
    }
    // Checked last, so a read-only folder is reported only when a verified newer release is
    // waiting.
    if (!options.folderWritable(options.installDir)) {
        d.logLine = kInstallFolderReadOnlyText;
        return d;
    }
    d.startUpdater = true;
    return d;
}

const char* updaterProgramName() {
#ifdef _WIN32
    return "update.exe";
#else
    return "update";
#endif
}

}  // namespace vantrell
