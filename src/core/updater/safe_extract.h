#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Is this entry name a plain relative path? Refused: empty, absolute ("/x", "\\x"), any ":"
// (drive letters, alternate streams), a ".." part with "/" or "\\" as separator.
bool isSafeEntryName(std::string_view name);

// Extracts every entry of the ZIP archive `zipFile` into `dest`, "\\" read as a folder
// separator. Before anything is written, every entry is checked (name, no symbolic link, no
// encryption, stored or deflated, the limits, no symbolic link or file standing in the way
// inside `dest`); one bad entry refuses the whole archive. The entries are then inflated into
// `staging` (a fresh folder on the same file system) and only when all of them succeeded are
// they renamed into place, folders created as needed. `abort`, when set, stops the work before
// the first rename. Throws ExtractError.
void extractArchive(const std::filesystem::path& zipFile, const std::filesystem::path& dest,
                    const std::filesystem::path& staging, const ExtractLimits& limits = {},
                    const std::atomic<bool>* abort = nullptr);

}  // namespace vantrell
