#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "core/collect/collect_engine.h"
#include "core/monitor/monitor_model.h"
#include "core/settings/settings_store.h"

namespace vantrell {

class AlarmOutputs;
class ChangeLog;
class HealthFeed;
class MainThreadQueue;
class MainWindow;
class MonitorRuntime;
class QuoteEmbedder;
class SessionController;
class SoundPlayer;
class StaleIndicator;
class UiIpLookup;
class UiSmsSender;

// The monitor with its window, wired once: the window, the SMS and IP-location channels, the
// alarm outputs (journal, webhooks, the minute sampler that this class ticks and whose samples
// reach the charts tab), the runtime whose results reach the main thread through the event
// loop and repaint the window, the login and start handlers, the staleness caption and the
// quote-program panels. The program's main and the window's end-to-end tests both build it.
class MonitorApp {
  public:
    struct Options {
        Timeouts polls{};
        Timeouts ui{};  // SMS gateway, IP location and the update check
        // Installed by a package: its package manager updates it, the update check is off.
        bool packageManaged = false;
        // The update check of the first show runs from this folder; empty: no check.
        std::filesystem::path installDir;
        // The journal's folder (ConfigLocation::dataDir); empty: beside config.ini.
        std::filesystem::path dataDir;
        std::chrono::milliseconds closeBound{std::chrono::seconds(3)};
    };

    MonitorApp(SettingsStore& settings, MonitorModel& model, SoundPlayer& sound, Options options);
    // Stops the workers (bounded) before the window goes.
    ~MonitorApp();
    MonitorApp(const MonitorApp&) = delete;
    MonitorApp& operator=(const MonitorApp&) = delete;

    // Settings loaded into the window, which then opens maximised.
    void show();
    // Stops the workers, closes the alarm outputs and the hand-off queue; false when a worker
    // did not end in time.
    bool shutdown();

    MainWindow& form() { return *form_; }
    MonitorRuntime& runtime() { return *runtime_; }
    SessionController& session() { return *session_; }
    // Where the window's changes to the settings are recorded: the journal's changes, written
    // on the journal's thread (nothing without a journal).
    const ChangeLog& changeLog() const { return *changeLog_; }

  private:
    // Stops the workers (bounded), then closes the alarm outputs; false when a worker did not
    // end in time.
    bool closeOutputs();

    Options options_;
    std::unique_ptr<ChangeLog> changeLog_;  // outlives the window, whose tabs record to it
    std::unique_ptr<MainWindow> form_;
    std::unique_ptr<UiSmsSender> sms_;
    std::unique_ptr<UiIpLookup> ip_;
    std::unique_ptr<AlarmOutputs> outputs_;
    std::unique_ptr<MainThreadQueue> queue_;
    std::unique_ptr<MonitorRuntime> runtime_;
    std::unique_ptr<HealthFeed> healthFeed_;  // before the runtime, whose watch it feeds
    std::unique_ptr<SessionController> session_;
    std::unique_ptr<StaleIndicator> stale_;
    std::unique_ptr<QuoteEmbedder> embedder_;
};

}  // namespace vantrell
