#pragma once

#include <filesystem>
#include <string>

namespace vantrell {

// The updater's folder in the installation: "update" on Windows. On other systems the
// updater's own executable is called "update", so its folder is "updates".
const char* updateFolderName();
std::filesystem::path updateFolder(const std::filesystem::path& installDir);

// "update.log" in the updater's folder.
std::filesystem::path updateLogPath(const std::filesystem::path& installDir);

// Appends one line "yyyy-mm-dd hh:nn:ss=>text" (the file is rewritten through a temporary
// file). Creates the folder when missing. Never throws: the log is a side channel.
void appendUpdateLog(const std::filesystem::path& installDir, const std::string& text);

}  // namespace vantrell
