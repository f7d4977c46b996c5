/*
 * Tells secret keys apart by section: the SMS password and account key in [config], and url and
 * secret in any section named "webhook" followed by at least one character.
 */
#include "core/settings/secret_settings.h"

#include "core/settings/setting_keys.h"

namespace vantrell {

bool isSecretSetting(std::string_view section, std::string_view key) {
    if (section == setting::kConfigSection)
        return key == setting::kSmsPassword || key == setting::kSmsAccountKey;
    const std::string_view webhook = setting::kWebhookSectionPrefix;
    if (section.size() > webhook.size() && section.substr(0, webhook.size()) == webhook)
        return key == setting::kWebhookUrl || key == setting::kWebhookSecret;
    return false;
}

}  // namespace vantrell
