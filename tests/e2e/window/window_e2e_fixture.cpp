/*
 * Drives the shared window suite through its life: startSim starts the simulator and writes
 * settings pointing at it, buildWindow makes the rig on those settings, showWindow exposes the
 * form, and stop shuts the rig down before dropping the simulator. Message boxes stay in test mode
 * from startSim until stop.
 */
#include "e2e/window/window_e2e_fixture.h"

#include <QTest>

#include "gui/base/message_box.h"

namespace vantrell::e2e {

bool WindowE2eFixture::startSim(const sim::ServerOptions& options, const std::string& extraIni,
                                const std::string& calendar) {
    sim_ = std::make_unique<Sim>(options);
    if (!dir_.isValid()) return false;
    const std::string host = sim_->host();
    const bool onSim = calendar.starts_with('/');
    settings_ = simSettings(dir_.path().toStdString(), host, extraIni,
                            onSim ? "http://" + host + calendar : calendar);
    MessageDialog::setTestMode(true);
    return true;
}

void WindowE2eFixture::buildWindow(Timeouts polls, Timeouts ui) {
    rig_ = std::make_unique<WindowRig>(*settings_, model_, sound_, polls, ui);
}

bool WindowE2eFixture::showWindow(int width, int height) {
    rig_->form().loadSettings();
    rig_->form().setGeometry(0, 0, width, height);
    rig_->form().show();
    return QTest::qWaitForWindowExposed(&rig_->form());
}

bool WindowE2eFixture::stop() {
    // With no rig built there is nothing to stop, so the result is true.
    const bool ended = !rig_ || rig_->shutdown();
    rig_.reset();
    sim_.reset();
    MessageDialog::setTestMode(false);
    return ended;
}

}  // namespace vantrell::e2e
