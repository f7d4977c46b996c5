/*
 * Checks that a start program named after an update lies inside the install folder, then starts it
 * without waiting for it. programInFolder resolves links and ".." through canonical paths and
 * refuses any result outside the folder. startProgram launches it with CreateProcessW on Windows
 * and posix_spawn elsewhere.
 */
#include "updater/program_start.h"

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <string.h>
#endif

#include "updater/safe_extract.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace vantrell {
namespace fs = std::filesystem;

void checkProgramName(std::string_view name) {
    if (!isSafeEntryName(name)) throw std::runtime_error("启动程序名无效: " + std::string(name));
}

fs::path programInFolder(const fs::path& installDir, std::string_view name) {
    checkProgramName(name);
    const fs::path p = installDir / fs::path(std::string(name));
    std::error_code ec;
    // Both paths are resolved, so a link leading outside the folder is compared by its target.
    const fs::path real = fs::canonical(p, ec);
    const fs::path base = fs::canonical(installDir, ec);
    if (ec || !fs::is_regular_file(real))
        throw std::runtime_error("找不到启动程序: " + std::string(name));
    const auto rel = real.lexically_relative(base);
    // A first relative component of ".." means the real file lies outside the folder.
    if (rel.empty() || *rel.begin() == "..")
        throw std::runtime_error("启动程序不在安装文件夹内: " + std::string(name));
    // The unresolved path is returned, not the canonical one.
    return p;
}

void startProgram(const fs::path& program) {
#ifdef _WIN32
    // The program path is quoted, so spaces in the folder do not split the command line.
    std::wstring cmd = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.wstring().c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi))
        throw std::runtime_error("无法启动程序: " + program.string());
    // Both handles are closed at once; the started process is not waited on.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
#else
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    // The exact path is used, with no PATH search, and the child inherits this process's
    // environment. rc is the error number.
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) throw std::runtime_error("无法启动程序: " + path + " (" + strerror(rc) + ")");
#endif
}

}  // namespace vantrell
