#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vantrell {

class FileLock;

// The application title: the executable's file name without folder, cut at its first ".",
// every character after the first lower-cased ("Vantrell.exe" -> "Vantrell").
std::string applicationTitle(std::string_view executablePath);

// One monitor per settings file, with or without its window: holds the instance lock in the
// settings file's lock file (see settings_lock.h) for the life of the object. Another monitor
// on the same file, under any spelling and in any environment, finds it taken; a copy that
// crashed leaves nothing behind (the system drops the lock). Where no lock file can be made
// (a read-only folder, where nothing can be saved either) nothing is held and nothing refused.
class SingleInstance {
  public:
    explicit SingleInstance(const std::filesystem::path& settingsFile);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool alreadyRunning() const { return alreadyRunning_; }

  private:
    bool alreadyRunning_ = false;
    std::unique_ptr<FileLock> lock_;
};

}  // namespace vantrell
