#pragma once

#include <map>
#include <string>
#include <vector>

namespace vantrell {

class SettingsStore;

// The group-chat robots an alarm can go to.
enum class WebhookKind { WeCom, DingTalk, Feishu, Json };

// One [webhookN] section of config.ini.
struct WebhookConfig {
    int number = 0;  // N of [webhookN], 1..9
    std::string url;
    WebhookKind kind = WebhookKind::Json;
    std::string secret;                // signing secret (dingtalk, feishu); never logged
    std::vector<std::string> kinds;    // alarm kinds to send; empty sends all
    std::vector<std::string> mention;  // mobile numbers to @-mention (wecom, dingtalk)
    bool on = false;

    bool sends(const std::string& alarmKind) const;
};

constexpr int kMaxWebhooks = 9;

// The comma-separated items of a setting, trimmed, the empty ones dropped.
std::vector<std::string> splitList(const std::string& text);

// "webhookN": the section of webhook `number`, also its name in log lines.
std::string webhookSection(int number);

// "wecom", "dingtalk", "feishu", "json"; parse throws std::invalid_argument for anything else.
std::string webhookKindName(WebhookKind kind);
WebhookKind parseWebhookKind(const std::string& name);

// Every [webhook1]..[webhook9] section with a url, in number order. A section with an unknown
// kind is skipped; the reason goes to skipped when given.
std::vector<WebhookConfig> readWebhooks(const SettingsStore& settings,
                                        std::vector<std::string>* skipped = nullptr);
// Writes the section of config.number; removeWebhook empties it (a section without url is none).
// A value with a line break is refused (std::invalid_argument) and nothing is set. When
// config.ini cannot be written, every key is still set in the store's memory (it goes out with
// the next successful write) and the store's std::runtime_error is thrown.
void writeWebhook(SettingsStore& settings, const WebhookConfig& config);
void removeWebhook(SettingsStore& settings, int number);
// The keys of webhook number's section with their values, as config.ini holds them now.
std::map<std::string, std::string> webhookValues(const SettingsStore& settings, int number);

}  // namespace vantrell
