#include "core/updater/update_lock.h"

#include <cstdint>
#include <random>
#include <string>

namespace vantrell {

std::filesystem::path uniqueTempName(const std::filesystem::path& file) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    std::string tag;
    for (std::uint64_t v = random(), i = 0; i < 12; ++i, v >>= 4) tag += hex[v & 15];
    std::filesystem::path out = file;
    out += "." + tag + ".tmp";
    return out;
}

}  // namespace vantrell
