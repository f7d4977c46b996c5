#pragma once

#include <string>

#include "core/alerts/alert_channels.h"
#include "core/alerts/sms_gateway.h"
#include "core/net/ip_location.h"
#include "core/net/ip_lookup.h"

namespace vantrell {

class Logger;
class SettingsStore;

// The SMS channel for the window: the gateway request runs on a helper thread while the window
// keeps painting and taking input (runKeepingUiAlive).
class UiSmsSender : public SmsSender {
  public:
    UiSmsSender(SettingsStore& settings, Logger& logger);
    UiSmsSender(SettingsStore& settings, Logger& logger, Timeouts timeouts);

    bool send(const std::string& text) override;
    void abortTransfers() override { gateway_.abortTransfers(); }
    std::string lastFailure() const override { return gateway_.lastFailure(); }
    // Phone setting and signature live here (setPhone when the user applies the SMS settings).
    SmsGateway& gateway() { return gateway_; }

  private:
    SmsGateway gateway_;
};

// The IP lookup for the window, likewise without freezing it; cached addresses cost no wait.
class UiIpLookup : public IpLookup {
  public:
    explicit UiIpLookup(SettingsStore& settings);
    UiIpLookup(SettingsStore& settings, IpLocationService::Options options);

    std::string getIpAddress(const std::string& ip) override;
    void abortTransfers() override { service_.abortTransfers(); }
    IpLocationService& service() { return service_; }

  private:
    IpLocationService service_;
};

}  // namespace vantrell
