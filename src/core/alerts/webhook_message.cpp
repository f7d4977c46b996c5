#include "core/alerts/webhook_message.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "core/alerts/alarm_kinds.h"
#include "core/alerts/url_encode.h"
#include "core/alerts/webhook_limit.h"
#include "core/updater/release_crypto.h"

namespace vantrell {
namespace {

using nlohmann::json;

// The numbers the message's alarms @-mention themselves, each once.
std::vector<std::string> alarmMentions(const WebhookMessage& m) {
    std::vector<std::string> out;
    for (const auto& e : m.events)
        for (const auto& number : e.mention)
            if (std::find(out.begin(), out.end(), number) == out.end()) out.push_back(number);
    return out;
}

// The robot's own numbers, then the alarms'.
json mobiles(const WebhookConfig& c, const WebhookMessage& m) {
    json list = json::array();
    for (const auto& number : c.mention) list.push_back(number);
    for (const auto& number : alarmMentions(m))
        if (std::find(c.mention.begin(), c.mention.end(), number) == c.mention.end())
            list.push_back(number);
    return list;
}

// The distinct values of one field of the events, comma-separated, in the order first seen.
// A merged backlog holds thousands of events: each is looked at once.
std::string distinct(const WebhookMessage& m, std::string AlarmEvent::*field) {
    std::unordered_set<std::string_view> seen;
    std::string out;
    for (const auto& e : m.events) {
        const std::string& v = e.*field;
        if (v.empty() || !seen.insert(v).second) continue;
        if (!out.empty()) out += ',';
        out += v;
    }
    return out;
}

// The names of the message's kinds as a desk reads them, each once, in the order first seen
// (the high and the low point share one).
std::string kindNames(const std::string& kinds) {
    std::vector<std::string> names;
    for (const auto& kind : splitList(kinds)) {
        std::string name = alarmKindName(kind);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ",") + name;
    return out;
}

json jsonBody(const WebhookMessage& m, const std::string& text) {
    const std::string kinds = distinct(m, &AlarmEvent::kind);
    return json{{"at", m.events.front().at},
                {"kind", kinds},
                {"kind_name", kindNames(kinds)},
                {"text", text},
                {"customer", distinct(m, &AlarmEvent::customer)},
                {"station", m.station}};
}

// The text the body carries: for json a lone alarm's own text (its time has a field of its
// own), else a line per alarm. The alarms' own mentions end it where the robot shows an
// @-mention only in the text (dingtalk) or has no field for a mobile number (feishu).
std::string shownText(WebhookKind kind, const WebhookMessage& m) {
    if (kind == WebhookKind::Json && m.events.size() == 1 && m.folded == 0)
        return m.events.front().text;
    std::string text = m.text();
    if (kind == WebhookKind::DingTalk || kind == WebhookKind::Feishu)
        for (const auto& number : alarmMentions(m)) text += " @" + number;
    return text;
}

WebhookPost post(const WebhookConfig& c, const WebhookMessage& m, const std::string& text,
                 std::int64_t epochMs) {
    WebhookPost post{c.url, {}};
    json body;
    switch (c.kind) {
        case WebhookKind::WeCom:
            body = {{"msgtype", "text"},
                    {"text", {{"content", text}, {"mentioned_mobile_list", mobiles(c, m)}}}};
            break;
        case WebhookKind::DingTalk:
            body = {{"msgtype", "text"},
                    {"text", {{"content", text}}},
                    {"at", {{"atMobiles", mobiles(c, m)}, {"isAtAll", false}}}};
            if (!c.secret.empty()) {
                const std::string t = std::to_string(epochMs);
                post.url += "&timestamp=" + t +
                            "&sign=" + urlEncode(hmacSha256Base64(c.secret, t + "\n" + c.secret));
            }
            break;
        case WebhookKind::Feishu:
            body = {{"msg_type", "text"}, {"content", {{"text", text}}}};
            if (!c.secret.empty()) {
                const std::string t = std::to_string(epochMs / 1000);
                body["timestamp"] = t;
                body["sign"] = hmacSha256Base64(t + "\n" + c.secret, "");
            }
            break;
        case WebhookKind::Json:
            body = jsonBody(m, text);
            if (const auto mention = alarmMentions(m); !mention.empty()) body["mention"] = mention;
            break;
    }
    post.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return post;
}

// What the service's limit counts of this post.
std::size_t counted(const WebhookSizeLimit& limit, const WebhookPost& post,
                    const std::string& text) {
    return limit.wholeBody ? post.body.size() : text.size();
}

// A signing time with as many digits as any until the year 2286, to measure a body before the
// send signs it.
constexpr std::int64_t kMeasuringEpochMs = 4102444800000;

}  // namespace

std::string WebhookMessage::text() const {
    std::string out;
    if (folded > 0) out = std::to_string(folded) + "条报警已合并";
    for (std::size_t i = folded; i < events.size(); ++i)
        out += (out.empty() ? "" : "\n") + events[i].at + " " + events[i].text;
    return out;
}

std::string hmacSha256Base64(const std::string& key, const std::string& data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), md, &len))
        throw std::runtime_error("HMAC-SHA256 failed");
    return base64Encode(std::string(reinterpret_cast<const char*>(md), len));
}

WebhookPost webhookPost(const WebhookConfig& c, const WebhookMessage& m, std::int64_t epochMs) {
    const WebhookSizeLimit limit = webhookSizeLimit(c.kind);
    const std::string whole = shownText(c.kind, m);
    const auto within = [&](std::size_t budget, WebhookPost& out) {
        const std::string text = cutText(whole, budget);
        out = post(c, m, text, epochMs);
        return counted(limit, out, text) <= limit.bytes;
    };
    WebhookPost out;
    if (within(whole.size(), out)) return out;
    // The longest cut that fits: a larger budget never gives a shorter cut.
    std::size_t fits = 0, over = whole.size();
    while (over - fits > 1) {
        const std::size_t budget = fits + (over - fits) / 2;
        (within(budget, out) ? fits : over) = budget;
    }
    within(fits, out);
    return out;
}

std::size_t webhookCountedSize(const WebhookConfig& c, const WebhookMessage& m) {
    const std::string text = shownText(c.kind, m);
    return counted(webhookSizeLimit(c.kind), post(c, m, text, kMeasuringEpochMs), text);
}

std::size_t webhookJoinGrowthBound(const AlarmEvent& e) {
    // A JSON string escapes a byte to at most six ("\u001f").
    constexpr std::size_t kEscaped = 6;
    // The line, with its line end and the space after the time.
    std::size_t raw = e.at.size() + e.text.size() + 2;
    // A new kind, its name and customer in the json body's lists, each after a comma.
    raw += e.kind.size() + alarmKindName(e.kind).size() + e.customer.size() + 3;
    // Each mention in the text (" @") and in a list of numbers (quotes and comma).
    for (const auto& number : e.mention) raw += 2 * (number.size() + 3);
    // The json body's "mention" field, opened by the first mention.
    constexpr std::size_t kMentionField = 16;
    return kEscaped * raw + kMentionField;
}

std::string webhookAnswerFault(WebhookKind kind, const std::string& answer) {
    if (kind == WebhookKind::Json) return {};
    const char* codeKey = kind == WebhookKind::Feishu ? "code" : "errcode";
    const char* msgKey = kind == WebhookKind::Feishu ? "msg" : "errmsg";
    const json j = json::parse(answer, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "应答不是JSON";
    const auto code = j.find(codeKey);
    if (code == j.end()) return std::string("应答没有") + codeKey;
    if (code->is_number_integer() && code->get<long long>() == 0) return {};
    std::string reason = std::string(codeKey) + "=" + code->dump();
    const auto msg = j.find(msgKey);
    if (msg != j.end() && msg->is_string()) reason += " " + msg->get<std::string>();
    return reason;
}

}  // namespace vantrell
