/*
 * Starts the program with posix_spawn, passing only its own path as argv[0] and the current
 * environment; the child is not waited for.
 */
#include <stdexcept>
#include <string>

#include <spawn.h>
#include <string.h>

#include "core/updater/program_start.h"

extern char** environ;

namespace vantrell {

void startProgram(const std::filesystem::path& program) {
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) throw std::runtime_error("无法启动程序: " + path + " (" + strerror(rc) + ")");
}

}  // namespace vantrell
