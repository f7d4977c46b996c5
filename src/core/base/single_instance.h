#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vantrell {

// The application title: the executable's file name without folder, cut at its first ".",
// every character after the first lower-cased ("Vantrell.exe" -> "Vantrell").
std::string applicationTitle(std::string_view executablePath);

// The lock name of the monitor working with settingsFile: one monitor per settings file, with
// or without its window; the same file under another spelling gives the same name.
std::string settingsInstanceName(const std::filesystem::path& settingsFile);

// Holds a system-wide lock named after the title for the life of the process. Another copy
// finds it taken; a copy that crashed leaves nothing behind (the system drops the lock).
class SingleInstance {
  public:
    explicit SingleInstance(const std::string& title);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool alreadyRunning() const { return alreadyRunning_; }

  private:
    bool alreadyRunning_ = false;
    void* handle_ = nullptr;
};

}  // namespace vantrell
