#pragma once

#include <functional>

namespace vantrell {

// Runs a blocking call (an HTTP request made for the window) without freezing the window.
// On the GUI thread the call runs on a helper thread while a local event loop keeps painting
// and taking input; the function returns when the call has returned, and rethrows what the
// call threw. On any other thread, or without an application object, the call runs directly.
// Events handled during the wait must not start another result's handling; the request lock
// held by the delivering worker keeps results out, and uiWaitInProgress() lets a handler check.
void runKeepingUiAlive(const std::function<void()>& call);

// True while the GUI thread is inside runKeepingUiAlive.
bool uiWaitInProgress();

}  // namespace vantrell
