/*
 * Finds the running executable by reading the /proc/self/exe link, falling back to argv0 made
 * absolute.
 */
#include "core/base/program_path.h"

#include <system_error>

namespace vantrell {

std::filesystem::path executablePath(const char* argv0) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(argv0) : exe;
}

}  // namespace vantrell
