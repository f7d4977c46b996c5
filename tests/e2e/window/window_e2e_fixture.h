#pragma once

#include <memory>
#include <string>

#include <QTemporaryDir>

#include "core/monitor/monitor_model.h"
#include "core/net/http_client.h"
#include "core/settings/settings_store.h"
#include "e2e/window/e2e_support.h"
#include "e2e/window/window_rig.h"
#include "support/recording_sound_player.h"

namespace vantrell::e2e {

// What the window's end-to-end suites share: the simulated back office, a settings folder of
// their own pointing at it, the model, the sound recorder and the window built on them. A suite
// derives from it (after QObject) and calls the steps from initTestCase and cleanupTestCase.
class WindowE2eFixture {
  protected:
    // Starts the simulator and writes its config.ini with extraIni added; the calendar is a
    // path on the simulator ("/calendar/") or a whole address ("about:blank"). Message boxes go
    // to the test. False when there is no folder for the settings.
    bool startSim(const sim::ServerOptions& options, const std::string& extraIni,
                  const std::string& calendar);
    // Builds the window and the monitor on the settings, model and sound.
    void buildWindow(Timeouts polls, Timeouts ui = {});
    // Creates the window's controls and shows it at width x height; false when it is not
    // exposed.
    bool showWindow(int width, int height);
    // Stops the monitor and the simulator; false when a worker did not end in time.
    bool stop();

    std::unique_ptr<Sim> sim_;
    QTemporaryDir dir_;
    std::unique_ptr<SettingsStore> settings_;
    MonitorModel model_;
    testing::RecordingSoundPlayer sound_;
    std::unique_ptr<WindowRig> rig_;
};

}  // namespace vantrell::e2e
