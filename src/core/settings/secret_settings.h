#pragma once

#include <string_view>

namespace vantrell {

// What a record shows instead of a secret's value.
inline constexpr const char* kMaskedSecret = "***";

// True for the settings that let a reader act as the monitor: the SMS gateway's password and
// account key, and a group chat's address (its token) and signing secret.
bool isSecretSetting(std::string_view section, std::string_view key);

}  // namespace vantrell
