#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/alerts/alarm_event.h"
#include "core/alerts/webhook_settings.h"

namespace vantrell {

// What one webhook message carries: one alarm, or the alarms merged past the rate limit.
struct WebhookMessage {
    std::vector<AlarmEvent> events;
    std::string station;
    // The first `folded` events, merged when the queue grew too long, are told as the one
    // line "N条报警已合并" instead of a line each.
    std::size_t folded = 0;

    // "yyyy-mm-dd hh:nn:ss" + " " + alarm text, one line per alarm (after the folded line).
    std::string text() const;
};

// The POST that delivers a message: the address (with the signature query for a signed
// dingtalk robot) and the JSON body.
struct WebhookPost {
    std::string url;
    std::string body;
};

// epochMs is the signing time in milliseconds since 1970 (dingtalk uses it as is, feishu in
// seconds). A text over the service's size limit (webhookSizeLimit) is cut at a line end
// and ends in "…".
WebhookPost webhookPost(const WebhookConfig& config, const WebhookMessage& message,
                        std::int64_t epochMs);

// What the service's size limit counts of the message sent whole (the text, or the body).
std::size_t webhookCountedSize(const WebhookConfig& config, const WebhookMessage& message);

// At most how much webhookCountedSize grows when event joins a message that already tells two
// alarms or more (or a merged line): its line, its kind, customer and mentions, each byte
// escaped at worst.
std::size_t webhookJoinGrowthBound(const AlarmEvent& event);

// Base64 of HMAC-SHA256 of data keyed with key.
std::string hmacSha256Base64(const std::string& key, const std::string& data);

// Empty when the answer carries the robot's success mark (wecom, dingtalk: "errcode":0;
// feishu: "code":0; json: any 2xx, checked by the caller), else the reason, with the service's
// own code and message.
std::string webhookAnswerFault(WebhookKind kind, const std::string& answer);

}  // namespace vantrell
