#include "core/base/single_instance.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace vantrell {

std::string applicationTitle(std::string_view executablePath) {
    const auto slash = executablePath.find_last_of("/\\");
    std::string_view name =
        slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    return title;
}

std::string settingsInstanceName(const std::filesystem::path& settingsFile) {
    std::error_code ec;
    auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(settingsFile), ec);
    if (ec) path = std::filesystem::absolute(settingsFile).lexically_normal();
    // FNV-1a: a short, stable name for a path of any length.
    std::uint64_t h = 1469598103934665603ULL;
    for (const unsigned char c : path.string()) h = (h ^ c) * 1099511628211ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string("Vantrell-") + hex;
}

}  // namespace vantrell
