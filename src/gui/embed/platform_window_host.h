#pragma once

#include <memory>

#include "core/embed/window_host.h"

namespace vantrell {

// The host of this platform on the default display (X11: $DISPLAY). Without a display the
// window calls find nothing and do nothing; processes are still started and ended. Defined
// beside each platform's host (window_host_x11.cpp, window_host_win32.cpp).
std::unique_ptr<WindowHost> makeWindowHost();

}  // namespace vantrell
