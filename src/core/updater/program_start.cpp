/*
 * Checks the program name taken from the manifest and resolves it under the installation folder.
 * Names that fail the entry-name check, or that resolve through links to somewhere outside the
 * folder, are refused.
 */
#include "core/updater/program_start.h"

#include <stdexcept>
#include <string>

#include "core/updater/safe_extract.h"

namespace vantrell {
namespace fs = std::filesystem;

void checkProgramName(std::string_view name) {
    if (!isSafeEntryName(name)) throw std::runtime_error("启动程序名无效: " + std::string(name));
}

fs::path programInFolder(const fs::path& installDir, std::string_view name) {
    checkProgramName(name);
    fs::path p = installDir / fs::path(std::u8string(name.begin(), name.end()));
    std::error_code ecReal, ecBase;
    const fs::path real = fs::canonical(p, ecReal);
    const fs::path base = fs::canonical(installDir, ecBase);
    if (ecReal || ecBase || !fs::is_regular_file(real))
        throw std::runtime_error("找不到启动程序: " + std::string(name));
    // Both sides are canonical, so a link leading out of the folder gives a relative path that
    // starts with "..".
    const auto rel = real.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..")
        throw std::runtime_error("启动程序不在安装文件夹内: " + std::string(name));
    return p;
}

}  // namespace vantrell
