#pragma once

#include <atomic>
#include <functional>

#include <QString>

#include "core/net/http_client.h"

namespace vantrell {

class SettingsStore;

// The monitor's update check at the window's first show: runs checkForUpdate on a helper thread
// while this thread keeps processing events. When an update is due it starts the updater from
// `installDir` (no shell) and queues the application's end, returning true. A manifest that
// cannot be fetched, or an updater that cannot be started, goes to `errorBox` once and the
// monitor carries on; a note about an incomplete manifest goes to `log`. `abort`, when set
// (the monitor's close), ends the manifest request at once and quietly.
bool runUpdateCheck(const SettingsStore& settings, const QString& installDir,
                    const std::function<void(const QString&)>& errorBox,
                    const std::function<void(const QString&)>& log, Timeouts timeouts = {},
                    const std::atomic<bool>* abort = nullptr);

}  // namespace vantrell
