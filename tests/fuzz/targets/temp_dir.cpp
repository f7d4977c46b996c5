#include "temp_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vantrell::fuzz {
namespace {

std::filesystem::path makeDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantrell_fuzz_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

}  // namespace

const std::filesystem::path& processTempDir() {
    static const std::filesystem::path dir = [] {
        auto d = makeDir();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(processTempDir(), ec);
        });
        return d;
    }();
    return dir;
}

}  // namespace vantrell::fuzz
