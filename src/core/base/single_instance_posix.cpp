#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/base/single_instance.h"

namespace vantrell {

// An advisory lock on a file in the user's runtime folder. The lock dies with the process,
// so a crashed copy never blocks the next start.
SingleInstance::SingleInstance(const std::string& title) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + title + "-" +
                             std::to_string(getuid()) + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;  // no lock file possible: do not refuse to start
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        alreadyRunning_ = true;
        close(fd);
        return;
    }
    handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1);
}

SingleInstance::~SingleInstance() {
    if (handle_) close(static_cast<int>(reinterpret_cast<std::intptr_t>(handle_) - 1));
}

}  // namespace vantrell
