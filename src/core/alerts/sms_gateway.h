#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "core/alerts/alert_channels.h"
#include "core/net/http_client.h"

namespace vantrell {

class Logger;
class SettingsStore;

// Empty when the gateway's answer holds its success text; otherwise the reason for the log,
// which names at most the gateway's error number: the rest of the answer may echo the request.
std::string smsAnswerFault(std::string_view answer);

// Sends SMS through the HTTP SMS gateway: one GET of
// http://<smshost>/sdkproxy/sendsms.action?cdkey=..&password=..&phone=..&message=..
// per message, blocking the calling thread until the gateway answers or a time-out passes.
// The gateway host, account key and password are read from the settings at every send; the
// phone setting and the signature are held in memory (loaded from "phoneno" and "smssign" at
// construction, replaced by the shell when the user applies the SMS settings).
// A failed send writes one log line naming the failure, never the password or the address.
class SmsGateway : public SmsSender {
  public:
    // The longest a send takes, so a trickling gateway cannot hold one.
    static constexpr std::chrono::milliseconds kMaxSendTime = std::chrono::minutes(1);
    // The longest gateway answer read; a longer one fails the send.
    static constexpr std::int64_t kMaxAnswerBytes = 64 * 1024LL;

    SmsGateway(SettingsStore& settings, Logger& logger, Timeouts timeouts);
    SmsGateway(SettingsStore& settings, Logger& logger);

    // The phone setting and signature in force, kept in the settings store.
    void setPhone(std::string phone);
    void setSignature(std::string signature);
    std::string phone() const;
    std::string signature() const;

    // True only when the gateway's answer holds its success text. Never throws.
    bool send(const std::string& text) override;
    // As send, to the phone numbers given ("first,second") instead of the phone setting.
    bool sendTo(const std::string& phone, const std::string& text);
    void abortTransfers() override { abort_.store(true); }
    std::string lastFailure() const override;

  private:
    // Records the reason of a failed send (empty: sent); returns true when sent.
    bool record(std::string reason);

    SettingsStore& settings_;
    Logger& logger_;
    Timeouts timeouts_;
    std::atomic<bool> abort_{false};
    mutable std::mutex failureMutex_;
    std::string lastFailure_;
};

}  // namespace vantrell
