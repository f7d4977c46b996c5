#pragma once

#include <memory>

#include "core/collect/collect_engine.h"
#include "core/monitor/monitor_model.h"
#include "core/runtime/monitor_runtime.h"
#include "core/settings/settings_store.h"
#include "gui/alerts/ui_channels.h"
#include "gui/window/main_window.h"
#include "gui/window/monitor_app.h"

namespace vantrell::e2e {

// The main window and the monitor behind it, built by the program's own MonitorApp in the
// test's process. No update check at the first show: the tests drive that themselves.
class WindowRig {
  public:
    WindowRig(SettingsStore& settings, MonitorModel& model, SoundPlayer& sound, Timeouts polls,
              Timeouts ui = {});

    MainWindow& form() { return app_.form(); }
    MonitorRuntime& runtime() { return app_.runtime(); }
    SessionController& session() { return app_.session(); }
    // Stops the workers; false when one did not end in time.
    bool shutdown() { return app_.shutdown(); }

  private:
    MonitorApp app_;
};

}  // namespace vantrell::e2e
