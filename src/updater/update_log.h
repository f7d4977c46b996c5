#pragma once

#include <filesystem>
#include <string>

namespace vantrell {

// "update/update.log" in the installation folder.
std::filesystem::path updateLogPath(const std::filesystem::path& installDir);

// Appends one line "yyyy-mm-dd hh:nn:ss=>text" (the file is rewritten through a temporary
// file). Creates the "update" folder when missing. Never throws: the log is a side channel.
void appendUpdateLog(const std::filesystem::path& installDir, const std::string& text);

}  // namespace vantrell
