/*
 * Gives each test a fresh temporary folder named from a prefix, the process id and a per-process
 * counter. The folder and its contents are removed when the object goes away, and copying is
 * forbidden so that only one owner removes it.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace vantrell::testing {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
  public:
    explicit TempDir(const std::string& prefix = "vantrell-test") {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // Clears anything an earlier process with the same id left under this name.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace vantrell::testing
