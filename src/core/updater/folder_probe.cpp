/*
 * Checks that a folder accepts new files by actually creating a uniquely named file in it and
 * removing it again.
 */
#include "core/updater/folder_probe.h"

#include <fstream>
#include <system_error>

#include "core/updater/update_lock.h"

namespace vantrell {
namespace fs = std::filesystem;

bool folderWritable(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    const fs::path probe = uniqueTempName(dir / ".vantrell-probe");
    bool made = false;
    {
        std::ofstream out(probe, std::ios::binary);
        made = static_cast<bool>(out);
    }
    // The stream is already closed here; a failed removal is ignored, so the result rests on
    // creation alone.
    if (made) fs::remove(probe, ec);
    return made;
}

}  // namespace vantrell
