/*
 * Writes the input as a zip file beside a small installation (a program file and a sound folder)
 * and runs extractArchive into it with tight limits and a staging folder inside it. tree lists the
 * relative paths under a folder before and after the run. The checks compare everything outside
 * the installation, require the staging folder to be gone, and, when the extraction throws
 * ExtractError, require the installation to be unchanged. Each run first removes the previous
 * run's folder, so inputs share nothing but the process's temporary folder.
 */
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "core/updater/safe_extract.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "temp_dir.h"

namespace vantrell::fuzz {
namespace fs = std::filesystem;

namespace {

// Every path under root, symbolic links not followed.
std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> out;
    std::error_code ec;
    // Errors end the walk quietly: a root that cannot be opened gives an empty set rather than an
    // exception.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        FUZZ_CHECK(!it->is_symlink());  // the extraction never makes a link
        // The generic form uses '/' on every platform, so the "install/" prefix test below
        // matches.
        out.insert(fs::relative(it->path(), root).generic_string());
    }
    return out;
}

}  // namespace

int runExtract(const std::uint8_t* data, std::size_t size) {
    const fs::path base = processTempDir() / "extract";
    const fs::path install = base / "install";
    std::error_code ec;
    // Clears what the last input left behind; the error_code form keeps a failure here from
    // throwing.
    fs::remove_all(base, ec);
    fs::create_directories(install / "sound");
    std::ofstream(install / "Vantrell") << "old";
    std::ofstream(base / "outside.txt") << "outside";
    const fs::path zip = base / "in.zip";
    {
        std::ofstream out(zip, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto before = tree(base);
    const auto installBefore = tree(install);
    ExtractLimits limits;
    limits.maxEntries = 64;
    limits.maxTotalBytes = 1 << 20;
    InstallOptions options;
    options.program = "Vantrell";
    bool extracted = true;
    try {
        extractArchive(zip, install, install / "stage", limits, nullptr, options);
    } catch (const ExtractError&) {
        extracted = false;
    }
    // Nothing outside the installation changed, and no staging is left behind.
    std::set<std::string> outside;
    for (const auto& p : tree(base))
        if (p != "install" && p.rfind("install/", 0) != 0) outside.insert(p);
    std::set<std::string> outsideBefore;
    for (const auto& p : before)
        if (p != "install" && p.rfind("install/", 0) != 0) outsideBefore.insert(p);
    FUZZ_CHECK(outside == outsideBefore);
    FUZZ_CHECK(!fs::exists(install / "stage"));
    // A refused archive leaves the installation as it was.
    if (!extracted) FUZZ_CHECK(tree(install) == installBefore);
    return 0;
}

}  // namespace vantrell::fuzz
