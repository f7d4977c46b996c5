#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vantrell {

// The snapshot's file, rewritten atomically. A failed write (a full disk) leaves the previous
// file as it was and is reported once when the failures start, and once more when a write
// succeeds again: an outage gives two lines, not one a second.
class SnapshotFile {
  public:
    using Report = std::function<void(const std::string& line)>;
    SnapshotFile(std::filesystem::path path, Report report)
        : path_(std::move(path)), report_(std::move(report)) {}

    void write(std::string_view content);

  private:
    std::filesystem::path path_;
    Report report_;
    bool failing_ = false;
};

}  // namespace vantrell
