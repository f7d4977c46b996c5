/*
 * Gives each webhook service its size bound and trims a text to a byte budget, keeping whole lines
 * where it can.
 */
#include "core/alerts/webhook_limit.h"

#include <string_view>

namespace vantrell {
namespace {

constexpr std::string_view kEllipsis = "…";

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

WebhookSizeLimit webhookSizeLimit(WebhookKind kind) {
    switch (kind) {
        case WebhookKind::WeCom:
            return {2048, false};
        case WebhookKind::DingTalk:
            return {20000, false};
        case WebhookKind::Feishu:
            return {20000, true};
        case WebhookKind::Json:
            break;
    }
    return {std::size_t{64} * 1024, true};
}

std::string cutText(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // The ellipsis takes three UTF-8 bytes, so a budget under three yields an empty string.
    if (maxBytes < kEllipsis.size()) return {};
    const std::size_t room = maxBytes - kEllipsis.size();
    // The search only finds line ends before room: with maxBytes 13 and room 10, a newline at
    // index 9 keeps bytes 0–9, and the ellipsis brings the result to 13 bytes.
    std::size_t end = text.rfind('\n', room == 0 ? 0 : room - 1);
    if (end != std::string::npos && end < room) {
        ++end;  // keep the line end; "…" stands on a line of its own
    } else {
        end = room;
        while (end > 0 && continuationByte(text[end])) --end;
    }
    return text.substr(0, end) + std::string(kEllipsis);
}

}  // namespace vantrell
