/*
 * Writes files so that a crash leaves either the old or the new contents, using uniquely named
 * temporary files beside the target; the lock and syncToDisk themselves differ per platform.
 */
#include "core/updater/update_lock.h"

#include <cstdint>
#include <fstream>
#include <random>
#include <string>

namespace vantrell {

std::filesystem::path uniqueTempName(const std::filesystem::path& file) {
    // One generator per thread, seeded once from random_device, so threads never share its state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char* hex = "0123456789abcdef";
    std::string tag;
    // Uses the low 48 bits of one draw, four bits per digit, lowest first: a draw ending in 0xa3
    // gives a tag starting "3a".
    for (std::uint64_t v = random(), i = 0; i < 12; ++i, v >>= 4) tag += hex[v & 15];
    std::filesystem::path out = file;
    out += "." + tag + ".tmp";
    return out;
}

void writeFileDurably(const std::filesystem::path& file, std::string_view data) {
    const std::filesystem::path tmp = uniqueTempName(file);
    try {
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
            // Checked before the block ends; closing the stream there releases the file before it
            // is flushed and renamed.
            if (!out) throw std::runtime_error("无法写入 " + file.filename().string());
        }
        syncToDisk(tmp);
        std::filesystem::rename(tmp, file);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        throw;
    }
    // Flushes the folder so the rename itself reaches the disk; a bare file name has an empty
    // parent, meaning the current folder.
    syncToDisk(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path());
}

}  // namespace vantrell
