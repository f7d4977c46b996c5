/*
 * Derives the application title and takes the instance lock of a settings file. The constructor
 * opens the lock file and tries the instance byte without waiting, keeping it in lock_ for the
 * object's life.
 */
#include "core/base/single_instance.h"

#include <cctype>
#include <exception>

#include "core/base/file_lock.h"
#include "core/base/settings_lock.h"

namespace vantrell {

std::string applicationTitle(std::string_view executablePath) {
    const auto slash = executablePath.find_last_of("/\\");
    std::string_view name =
        slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    // Example: "/opt/APP.x.exe" is cut to "APP", then lower-cased after the first character to
    // "App".
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    return title;
}

SingleInstance::SingleInstance(const std::filesystem::path& settingsFile) {
    try {
        lock_ = openSettingsLock(settingsFile);
    } catch (const std::exception&) {
        return;  // no lock file possible: do not refuse to start
    }
    alreadyRunning_ = !lock_->tryLock(kInstanceSlot);
    // On refusal the lock file is closed, so nothing is held.
    if (alreadyRunning_) lock_.reset();
}

SingleInstance::~SingleInstance() = default;

}  // namespace vantrell
