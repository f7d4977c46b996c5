#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/updater/placement.h"

namespace vantrell {

// An archive refused or an extraction that failed; the text says why.
class ExtractError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ExtractLimits {
    std::uint64_t maxEntries = 10000;
    std::uint64_t maxTotalBytes = 512ull * 1024 * 1024;  // uncompressed
};

// How the entries go into place.
struct InstallOptions {
    // The program to start afterwards, relative to `dest`: it is made executable.
    std::string program;
    // Recorded in "installed-version" in `dest` as one more file of the placement; empty:
    // nothing recorded.
    std::string version;
    // Called before each step of the placement (tests inject a failure or a crash there).
    PlacementHook beforeStep;
};

// Is this entry name a plain relative path? Refused: empty, absolute ("/x", "\\x"), any ":"
// (drive letters, alternate streams), a ".." part with "/" or "\\" as separator.
bool isSafeEntryName(std::string_view name);

// Extracts every entry of the ZIP archive `zipFile` into `dest`, "\\" read as a folder
// separator. Before anything is written, every entry is checked (name, no symbolic link, no
// encryption, stored or deflated, no two entries for one path, the limits, no symbolic link
// or file standing in the way inside `dest`, nothing on the placement's own files: its intent,
// its staging folder, "installed-version"); one bad entry refuses the whole archive. The
// entries are then inflated into `staging` (a fresh folder on the same file system) and
// flushed to the disk. Only when all of them succeeded are they moved into place by
// placeFiles, with the intent file "update.intent" beside `staging`: each file they replace is
// first set aside in `staging`, and on any failure every new file is removed, every set-aside
// file put back and every folder made removed, so `dest` is as before; after a crash,
// recoverPlacement finishes or undoes the placement. Executable: an entry whose stored Unix
// mode says so, a file that replaces an executable one, and `install.program`. `abort`, when
// set, stops the work before the first file moves. Throws ExtractError.
void extractArchive(const std::filesystem::path& zipFile, const std::filesystem::path& dest,
                    const std::filesystem::path& staging, const ExtractLimits& limits = {},
                    const std::atomic<bool>* abort = nullptr, const InstallOptions& install = {});

}  // namespace vantrell
