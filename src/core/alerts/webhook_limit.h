#pragma once

#include <cstddef>
#include <string>

#include "core/alerts/webhook_settings.h"

namespace vantrell {

// The largest message a service takes: WeCom 2048 bytes of text, DingTalk 20000 bytes of text,
// a Feishu request body of 20 KB (counted as 20000 bytes), and 64 KiB of body for the desk's own
// json tools.
struct WebhookSizeLimit {
    std::size_t bytes = 0;
    bool wholeBody = false;  // the bound is on the whole request body, not on the text alone
};

WebhookSizeLimit webhookSizeLimit(WebhookKind kind);

// The text within maxBytes: unchanged when it fits; else cut after the last line end that
// leaves room for "…", which is then appended. A first line that is too long alone is cut
// between two characters. Never splits a UTF-8 character.
std::string cutText(const std::string& text, std::size_t maxBytes);

}  // namespace vantrell
