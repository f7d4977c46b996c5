#pragma once

#include <memory>

#include "core/collect/collect_engine.h"
#include "core/collect/main_thread_queue.h"
#include "core/monitor/monitor_model.h"
#include "core/runtime/monitor_runtime.h"
#include "core/settings/settings_store.h"
#include "gui/alerts/ui_channels.h"
#include "gui/window/main_window.h"

namespace vantrell::e2e {

// The main window and the monitor behind it, wired as the program wires them, in the test's
// process: results are handed to the main thread through the event loop and repaint the window.
class WindowRig {
  public:
    WindowRig(SettingsStore& settings, MonitorModel& model, SoundPlayer& sound, Timeouts polls,
              Timeouts ui = {});
    // Stops the workers (bounded) before the window goes.
    ~WindowRig();
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    MainWindow& form() { return *form_; }
    MonitorRuntime& runtime() { return *runtime_; }
    // Stops the workers; false when one did not end in time.
    bool shutdown();

  private:
    std::unique_ptr<MainWindow> form_;
    std::unique_ptr<UiSmsSender> sms_;
    std::unique_ptr<UiIpLookup> ip_;
    std::unique_ptr<MainThreadQueue> queue_;
    std::unique_ptr<MonitorRuntime> runtime_;
};

}  // namespace vantrell::e2e
