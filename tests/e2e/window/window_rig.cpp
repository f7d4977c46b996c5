#include "e2e/window/window_rig.h"

#include <chrono>

namespace vantrell::e2e {
namespace {

MonitorApp::Options rigOptions(CollectEngine::Options polls, long uiTimeoutMs) {
    MonitorApp::Options o;
    o.polls = polls;
    o.uiTimeoutMs = uiTimeoutMs;
    o.closeBound = std::chrono::seconds(5);
    return o;  // no installDir: no update check at the first show
}

}  // namespace

WindowRig::WindowRig(SettingsStore& settings, MonitorModel& model, SoundPlayer& sound,
                     CollectEngine::Options polls, long uiTimeoutMs)
    : app_(settings, model, sound, rigOptions(polls, uiTimeoutMs)) {}

}  // namespace vantrell::e2e
