/*
 * Wraps the SMS gateway and the IP location service so that their blocking calls run through
 * runKeepingUiAlive and the window keeps responding. Each caller still waits for the result before
 * going on.
 */
#include "gui/alerts/ui_channels.h"

#include "gui/base/ui_wait.h"

namespace vantrell {

UiSmsSender::UiSmsSender(SettingsStore& settings, Logger& logger) : gateway_(settings, logger) {}

UiSmsSender::UiSmsSender(SettingsStore& settings, Logger& logger, Timeouts timeouts)
    : gateway_(settings, logger, timeouts) {}

bool UiSmsSender::send(const std::string& text) {
    bool sent = false;
    runKeepingUiAlive([&] { sent = gateway_.send(text); });
    return sent;
}

UiIpLookup::UiIpLookup(SettingsStore& settings) : service_(settings) {}

UiIpLookup::UiIpLookup(SettingsStore& settings, IpLocationService::Options options)
    : service_(settings, options) {}

std::string UiIpLookup::getIpAddress(const std::string& ip) {
    // A cached place is returned without any wait; only a lookup that goes to the service runs
    // through runKeepingUiAlive.
    if (auto place = service_.cachedLocation(ip)) return *place;
    std::string place;
    runKeepingUiAlive([&] { place = service_.getIpAddress(ip); });
    return place;
}

}  // namespace vantrell
