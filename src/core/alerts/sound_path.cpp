/*
 * Turns an alarm's sound name, with either slash kind or none, into its file under the
 * executable's "sound" folder.
 */
#include "core/alerts/sound_path.h"

namespace vantrell {

std::string soundFileName(std::string_view name) {
    const auto cut = name.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

std::filesystem::path soundFilePath(const std::filesystem::path& exeDir, std::string_view name) {
    return exeDir / "sound" / soundFileName(name);
}

}  // namespace vantrell
