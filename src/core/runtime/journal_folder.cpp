#include "core/runtime/journal_folder.h"

#include <cstdlib>
#include <string>

namespace vantrell {

std::filesystem::path headlessJournalFolder(const ConfigLocation& location) {
    const char* state = std::getenv("STATE_DIRECTORY");
    if (!state || !*state) return location.dataDir;
    const std::string folders = state;
    // Example: "a:b" gives "a"; with no colon, find returns npos and the whole text is kept.
    return folders.substr(0, folders.find(':'));
}

}  // namespace vantrell
