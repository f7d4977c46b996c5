/*
 * Gives the headless sink the two overrides that fill the store's in-memory values for the SMS
 * sender; neither calls set, so neither writes the file.
 */
#include "core/settings/store_settings_sink.h"

namespace vantrell {

StoreSettingsSink::StoreSettingsSink(SettingsStore& store, Logger& logger,
                                     SettingsForm::LevelHook largeFundsLevel)
    : store_(store), form_(store, logger, std::move(largeFundsLevel)) {}

void StoreSettingsSink::smsSignature(const std::string& signature) {
    store_.setSmsSignature(signature);
}

// The split parts are dropped; only the whole value is kept.
void StoreSettingsSink::phone(const std::string& value, const std::string&, const std::string&) {
    store_.setPhoneSetting(value);
}

}  // namespace vantrell
