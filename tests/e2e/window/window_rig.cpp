#include "e2e/window/window_rig.h"

#include <chrono>

namespace vantrell::e2e {
namespace {

MonitorApp::Options rigOptions(Timeouts polls, Timeouts ui) {
    MonitorApp::Options o;
    o.polls = polls;
    o.ui = ui;
    o.closeBound = std::chrono::seconds(5);
    return o;  // no installDir: no update check at the first show
}

}  // namespace

WindowRig::WindowRig(SettingsStore& settings, MonitorModel& model, SoundPlayer& sound,
                     Timeouts polls, Timeouts ui)
    : app_(settings, model, sound, rigOptions(polls, ui)) {}

}  // namespace vantrell::e2e
