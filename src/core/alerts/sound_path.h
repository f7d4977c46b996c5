#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vantrell {

// The bare file name of an alarm sound as the alarms name it: "sound\\chicang.wav",
// "sound/chicang.wav" and "chicang.wav" all give "chicang.wav".
std::string soundFileName(std::string_view name);

// The sound's file: the executable's folder, "sound", then the bare file name.
std::filesystem::path soundFilePath(const std::filesystem::path& exeDir, std::string_view name);

}  // namespace vantrell
