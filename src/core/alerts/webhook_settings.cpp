/*
 * Maps each [webhookN] section of the settings store to a WebhookConfig and back. readWebhooks
 * walks sections 1..kMaxWebhooks and keeps those with a url and a known kind. writeWebhook and
 * removeWebhook both go through setSection, which refuses line breaks before setting anything and
 * then sets every key even when some writes fail. Lists are stored comma-joined and read back with
 * splitList.
 */
#include "core/alerts/webhook_settings.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"

namespace vantrell {
namespace {

// Strips spaces and tabs only, at both ends; a value of blanks alone gives "".
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The keys of a [webhookN] section.
constexpr const char* kWebhookKeys[] = {setting::kWebhookUrl,     setting::kWebhookKind,
                                        setting::kWebhookSecret,  setting::kWebhookAlarmKinds,
                                        setting::kWebhookMention, setting::kWebhookOn};

// Joins with bare commas, the form splitList reads back: {"a","b"} gives "a,b". An empty first
// item adds no comma, so {"","b"} gives "b", and an item holding a comma comes back as two.
std::string joinList(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

}  // namespace

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // "<=" lets the text after the last comma be read even when it is empty. For "a, ,b," the
    // items are "a", "" (dropped), "b", then the empty tail at start == size (dropped), and the
    // missing comma ends the loop. An empty text gives no items.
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

std::string webhookSection(int number) {
    return setting::kWebhookSectionPrefix + std::to_string(number);
}

// An empty list sends every kind; otherwise the kind must equal an item exactly, case included.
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
    // Json, and any value outside the four named ones, is named "json".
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
        // A section without url counts as no webhook and is not reported in skipped.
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
        // Only "1" after trimming turns the webhook on; anything else, empty included, leaves it
        // off.
        c.on = trim(settings.get(s, setting::kWebhookOn)) == "1";
        out.push_back(std::move(c));
    }
    return out;
}

namespace {

// Sets every key of the section. A value the file cannot hold is refused before anything is
// set. A failed write does not stop the other keys: the store keeps each in memory and writes
// the whole section with its next successful write. The first failure is thrown at the end.
void setSection(SettingsStore& settings, int number,
                const std::vector<std::pair<const char*, std::string>>& values) {
    const std::string s = webhookSection(number);
    for (const auto& [key, value] : values)
        if (value.find_first_of("\r\n") != std::string::npos)
            throw std::invalid_argument(std::string("配置项 ") + key + " 的值含换行");
    // Only the store's std::runtime_error is caught; any other exception from set leaves at once
    // with the later keys unset.
    std::exception_ptr failed;
    for (const auto& [key, value] : values) {
        try {
            settings.set(s, key, value);
        } catch (const std::runtime_error&) {
            if (!failed) failed = std::current_exception();
        }
    }
    if (failed) std::rethrow_exception(failed);
}

}  // namespace

void writeWebhook(SettingsStore& settings, const WebhookConfig& config) {
    // The kind goes out by its name and on as "1" or "0", the forms readWebhooks parses.
    setSection(settings, config.number,
               {{setting::kWebhookUrl, config.url},
                {setting::kWebhookKind, webhookKindName(config.kind)},
                {setting::kWebhookSecret, config.secret},
                {setting::kWebhookAlarmKinds, joinList(config.kinds)},
                {setting::kWebhookMention, joinList(config.mention)},
                {setting::kWebhookOn, config.on ? "1" : "0"}});
}

void removeWebhook(SettingsStore& settings, int number) {
    std::vector<std::pair<const char*, std::string>> empty;
    // Every key is set to an empty string rather than deleted; with its url empty, readWebhooks
    // passes the section over.
    for (const char* key : kWebhookKeys) empty.emplace_back(key, "");
    setSection(settings, number, empty);
}

std::map<std::string, std::string> webhookValues(const SettingsStore& settings, int number) {
    const std::string s = webhookSection(number);
    std::map<std::string, std::string> values;
    for (const char* key : kWebhookKeys) values[key] = settings.get(s, key);
    return values;
}

}  // namespace vantrell
