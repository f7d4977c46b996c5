#include "e2e/window/window_rig.h"

#include <chrono>

#include <QMetaObject>

namespace vantrell::e2e {

WindowRig::WindowRig(SettingsStore& settings, MonitorModel& model, SoundPlayer& sound,
                     Timeouts polls, Timeouts ui)
    : form_(std::make_unique<MainWindow>(settings, model)) {
    sms_ = std::make_unique<UiSmsSender>(settings, *form_, ui);
    ip_ = std::make_unique<UiIpLookup>(settings, IpLocationService::Options{ui});
    // The window is the context: a hand-off still queued when it goes is dropped with it.
    queue_ = std::make_unique<MainThreadQueue>([this] {
        QMetaObject::invokeMethod(
            form_.get(), [this] { queue_->runPending(); }, Qt::QueuedConnection);
    });
    runtime_ = std::make_unique<MonitorRuntime>(
        MonitorEnv{model, settings, sound, *sms_, *form_, *ip_}, *queue_, polls);
    runtime_->setAfterResult([this] { form_->refreshModel(); });
}

WindowRig::~WindowRig() {
    shutdown();
    runtime_.reset();
    form_->close();
}

bool WindowRig::shutdown() {
    const bool ended = runtime_ ? runtime_->shutdown(std::chrono::seconds(5)) : true;
    queue_->close();
    return ended;
}

}  // namespace vantrell::e2e
