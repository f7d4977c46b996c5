#include "core/updater/placement.h"

#include <set>
#include <string>
#include <system_error>

#include "core/updater/release_crypto.h"
#include "core/updater/safe_extract.h"
#include "core/updater/update_lock.h"

namespace vantrell {
namespace fs = std::filesystem;
namespace {

using File = PlacementIntent::File;

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

void step(const PlacementHook& hook, PlacementStep s, std::size_t file = 0) {
    if (hook) hook(s, file);
}

// Where the files of one placement are.
struct Places {
    fs::path dest;
    fs::path staging;

    fs::path target(const File& f) const { return dest / utf8Path(f.target); }
    fs::path staged(const File& f) const { return staging / utf8Path(f.staged); }
    fs::path backup(const File& f) const { return staging / utf8Path(f.backup); }
};

bool hasContent(const fs::path& file, const std::string& sha256) {
    try {
        return sha256FileHex(file) == sha256;
    } catch (const std::exception&) {
        return false;
    }
}

// Every new file is there with its content, still staged or already in place.
bool newFilesPresent(const PlacementIntent& intent, const Places& at) {
    for (const auto& f : intent.files) {
        const fs::path staged = at.staged(f);
        if (!hasContent(present(staged) ? staged : at.target(f), f.sha256)) return false;
    }
    return true;
}

// Flushes every folder whose entries the placement changed; `strict`: a failure throws.
void flushFolders(const PlacementIntent& intent, const Places& at, bool strict) {
    std::set<fs::path> folders{at.dest, at.staging};
    for (const auto& f : intent.files) {
        folders.insert(at.target(f).parent_path());
        if (!f.backup.empty()) folders.insert(at.backup(f).parent_path());
    }
    for (const auto& folder : folders) {
        if (!present(folder)) continue;
        try {
            syncToDisk(folder);
        } catch (const std::exception&) {
            if (strict) throw;
        }
    }
}

// Moves every file still staged into place, setting aside what it replaces.
void moveStaged(const PlacementIntent& intent, const Places& at, const PlacementHook& hook) {
    for (const auto& folder : intent.folders) {
        std::error_code ec;
        fs::create_directory(at.dest / utf8Path(folder), ec);
    }
    for (std::size_t i = 0; i < intent.files.size(); ++i) {
        const File& f = intent.files[i];
        if (!present(at.staged(f))) continue;  // in place already
        if (!f.backup.empty() && present(at.target(f)) && !present(at.backup(f))) {
            step(hook, PlacementStep::SetAside, i);
            fs::rename(at.target(f), at.backup(f));
        }
        step(hook, PlacementStep::Place, i);
        fs::rename(at.staged(f), at.target(f));
    }
    step(hook, PlacementStep::Flush);
    flushFolders(intent, at, true);
}

// Puts back every set-aside file and removes every new file and folder; false when a
// set-aside file did not go back.
bool rollBack(const PlacementIntent& intent, const Places& at) {
    bool ok = true;
    std::error_code ec;
    for (auto f = intent.files.rbegin(); f != intent.files.rend(); ++f) {
        if (!f->backup.empty()) {
            if (!present(at.backup(*f))) continue;  // never set aside: the old file is in place
            fs::remove(at.target(*f), ec);
            fs::rename(at.backup(*f), at.target(*f), ec);
            if (ec) ok = false;
        } else if (!present(at.staged(*f))) {
            fs::remove(at.target(*f), ec);  // nothing was there before the placement
        }
    }
    // Only empty folders go.
    for (auto d = intent.folders.rbegin(); d != intent.folders.rend(); ++d)
        fs::remove(at.dest / utf8Path(*d), ec);
    flushFolders(intent, at, false);
    return ok;
}

// The placement is settled: its staging folder goes, then, last, the intent.
void settle(const fs::path& intentFile, const Places& at, const PlacementHook& hook) {
    std::error_code ec;
    step(hook, PlacementStep::RemoveStaging);
    fs::remove_all(at.staging, ec);
    step(hook, PlacementStep::RemoveIntent);
    fs::remove(intentFile, ec);
    try {
        syncToDisk(intentFile.parent_path());
    } catch (const std::exception&) {
        // The next start finds the intent again and settles it once more.
    }
}

Places placesOf(const fs::path& intentFile, const fs::path& dest, const PlacementIntent& intent) {
    return {dest, intentFile.parent_path() / utf8Path(intent.staging)};
}

}  // namespace

void placeFiles(const fs::path& intentFile, const fs::path& dest, const PlacementIntent& intent,
                const PlacementHook& hook) {
    const Places at = placesOf(intentFile, dest, intent);
    step(hook, PlacementStep::WriteIntent);
    try {
        writeIntent(intentFile, intent);
    } catch (...) {
        std::error_code ec;
        fs::remove(intentFile, ec);
        throw;
    }
    try {
        moveStaged(intent, at, hook);
    } catch (const std::exception& e) {
        if (!rollBack(intent, at))
            throw ExtractError("安装失败,部分原文件未能恢复,保存在 " + at.staging.string() + ": " +
                               e.what());
        settle(intentFile, at, {});
        throw ExtractError(std::string("安装失败,已恢复原文件: ") + e.what());
    }
    settle(intentFile, at, hook);
}

Recovery recoverPlacement(const fs::path& intentFile, const fs::path& dest) {
    std::optional<PlacementIntent> intent;
    try {
        intent = readIntent(intentFile);
    } catch (const std::exception& e) {
        throw ExtractError(e.what());
    }
    if (!intent) return Recovery::None;
    const Places at = placesOf(intentFile, dest, *intent);
    // The staging folder goes only once the placement is settled: nothing is left to move.
    if (!present(at.staging)) {
        const bool finished = newFilesPresent(*intent, at);
        settle(intentFile, at, {});
        return finished ? Recovery::Finished : Recovery::RolledBack;
    }
    if (newFilesPresent(*intent, at)) {
        try {
            moveStaged(*intent, at, {});
            settle(intentFile, at, {});
            return Recovery::Finished;
        } catch (const std::exception&) {
            // Undone below instead.
        }
    }
    if (!rollBack(*intent, at))
        throw ExtractError("上次中断的安装无法撤销,原文件保存在 " + at.staging.string());
    settle(intentFile, at, {});
    return Recovery::RolledBack;
}

}  // namespace vantrell
