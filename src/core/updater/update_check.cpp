#include "core/updater/update_check.h"

#include "core/settings/settings_store.h"
#include "core/updater/manifest.h"

namespace vantrell {

UpdateDecision checkForUpdate(const SettingsStore& settings, Timeouts timeouts) {
    const std::string version = settings.get("version");
    const Manifest m = fetchManifest(settings.get("updateurl"), timeouts);
    UpdateDecision d;
    if (m.empty() || m.version() == version) return d;
    if (!m.complete()) {
        d.logLine = "升级清单不完整,未升级";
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
