/*
 * Writes a placement plan to JSON and reads it back, so that a placement cut short can be finished
 * or undone. writeIntent stores the staging folder, the folders to make and, for each file, its
 * target, staged name, backup and hash. readIntent checks every path with isSafeEntryName and
 * turns any JSON error into a runtime_error that names the file.
 */
#include "core/updater/placement_intent.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/updater/safe_extract.h"
#include "core/updater/update_lock.h"

namespace vantrell {
namespace fs = std::filesystem;
namespace {

// A path of the intent: plain and relative, like an archive's entry names.
const std::string& checked(const std::string& path, bool emptyAllowed = false) {
    // Only the backup may be empty, meaning nothing was replaced; every other name must pass the
    // archive entry check.
    if (!(emptyAllowed && path.empty()) && !isSafeEntryName(path))
        throw std::runtime_error("升级记录已损坏: " + path);
    return path;
}

}  // namespace

fs::path utf8Path(std::string_view name) {
    // Going through u8string makes the bytes count as UTF-8, independent of the narrow locale
    // encoding.
    return fs::path(std::u8string(name.begin(), name.end()));
}

void writeIntent(const fs::path& file, const PlacementIntent& intent) {
    nlohmann::json j;
    j["staging"] = intent.staging;
    j["folders"] = intent.folders;
    j["files"] = nlohmann::json::array();
    for (const auto& f : intent.files)
        j["files"].push_back({{"target", f.target},
                              {"staged", f.staged},
                              {"backup", f.backup},
                              {"sha256", f.sha256}});
    // A name that is not UTF-8 throws here, before any file moves.
    writeFileDurably(file, j.dump(1, ' ', false, nlohmann::json::error_handler_t::strict) + "\n");
}

std::optional<PlacementIntent> readIntent(const fs::path& file) {
    std::error_code ec;
    // With symlink_status, a dangling link still counts as an intent, which then fails to open
    // below instead of being skipped.
    if (!fs::exists(fs::symlink_status(file, ec))) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("无法读取升级记录: " + file.string());
    try {
        const std::string text(std::istreambuf_iterator<char>(in), {});
        const nlohmann::json j = nlohmann::json::parse(text);
        PlacementIntent intent;
        intent.staging = checked(j.at("staging").get<std::string>());
        for (const auto& f : j.at("folders"))
            intent.folders.push_back(checked(f.get<std::string>()));
        for (const auto& f : j.at("files"))
            intent.files.push_back({checked(f.at("target").get<std::string>()),
                                    checked(f.at("staged").get<std::string>()),
                                    checked(f.at("backup").get<std::string>(), true),
                                    f.at("sha256").get<std::string>()});
        return intent;
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error("升级记录已损坏: " + file.string());
    }
}

}  // namespace vantrell
