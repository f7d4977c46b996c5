#pragma once

#include "core/health/health_watch.h"

namespace vantrell {

class Logger;
class SettingsStore;

// [health] of config.ini; a value that is not usable is logged with the default it falls back to.
HealthOptions readHealthOptions(const SettingsStore& settings, Logger& logger);

}  // namespace vantrell
