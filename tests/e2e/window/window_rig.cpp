#include "e2e/window/window_rig.h"

#include <chrono>

namespace vantrell::e2e {

WindowRig::WindowRig(SettingsStore& settings, MonitorModel& model, SoundPlayer& sound,
                     CollectEngine::Options polls, long uiTimeoutMs)
    : app_(settings, model, sound,
           MonitorApp::Options{
               .polls = polls, .uiTimeoutMs = uiTimeoutMs, .closeBound = std::chrono::seconds(5)}) {
}

}  // namespace vantrell::e2e
