#include "core/alerts/webhook_settings.h"

#include <algorithm>
#include <stdexcept>

#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"

namespace vantrell {
namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const std::string item = trim(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty()) out.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string joinList(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

}  // namespace

std::string webhookSection(int number) {
    return setting::kWebhookSectionPrefix + std::to_string(number);
}

bool WebhookConfig::sends(const std::string& alarmKind) const {
    return kinds.empty() || std::find(kinds.begin(), kinds.end(), alarmKind) != kinds.end();
}

std::string webhookKindName(WebhookKind kind) {
    switch (kind) {
        case WebhookKind::WeCom:
            return "wecom";
        case WebhookKind::DingTalk:
            return "dingtalk";
        case WebhookKind::Feishu:
            return "feishu";
        case WebhookKind::Json:
            break;
    }
    return "json";
}

WebhookKind parseWebhookKind(const std::string& name) {
    for (WebhookKind k :
         {WebhookKind::WeCom, WebhookKind::DingTalk, WebhookKind::Feishu, WebhookKind::Json})
        if (webhookKindName(k) == trim(name)) return k;
    throw std::invalid_argument("unknown webhook kind \"" + name + "\"");
}

std::vector<WebhookConfig> readWebhooks(const SettingsStore& settings,
                                        std::vector<std::string>* skipped) {
    std::vector<WebhookConfig> out;
    for (int n = 1; n <= kMaxWebhooks; ++n) {
        const std::string s = webhookSection(n);
        WebhookConfig c;
        c.number = n;
        c.url = trim(settings.get(s, setting::kWebhookUrl));
        if (c.url.empty()) continue;
        try {
            c.kind = parseWebhookKind(settings.get(s, setting::kWebhookKind));
        } catch (const std::invalid_argument& e) {
            if (skipped) skipped->push_back(s + ": " + e.what());
            continue;
        }
        c.secret = settings.get(s, setting::kWebhookSecret);
        c.kinds = splitList(settings.get(s, setting::kWebhookAlarmKinds));
        c.mention = splitList(settings.get(s, setting::kWebhookMention));
        c.on = trim(settings.get(s, setting::kWebhookOn)) == "1";
        out.push_back(std::move(c));
    }
    return out;
}

void writeWebhook(SettingsStore& settings, const WebhookConfig& config) {
    const std::string s = webhookSection(config.number);
    settings.set(s, setting::kWebhookUrl, config.url);
    settings.set(s, setting::kWebhookKind, webhookKindName(config.kind));
    settings.set(s, setting::kWebhookSecret, config.secret);
    settings.set(s, setting::kWebhookAlarmKinds, joinList(config.kinds));
    settings.set(s, setting::kWebhookMention, joinList(config.mention));
    settings.set(s, setting::kWebhookOn, config.on ? "1" : "0");
}

void removeWebhook(SettingsStore& settings, int number) {
    const std::string s = webhookSection(number);
    for (const char* key :
         {setting::kWebhookUrl, setting::kWebhookKind, setting::kWebhookSecret,
          setting::kWebhookAlarmKinds, setting::kWebhookMention, setting::kWebhookOn})
        settings.set(s, key, "");
}

}  // namespace vantrell
