/*
 * Starts the program through CreateProcessW with its quoted path as the whole command line, then
 * closes both returned handles without waiting.
 */
#include <stdexcept>
#include <string>

#include <windows.h>

#include "core/updater/program_start.h"

namespace vantrell {

void startProgram(const std::filesystem::path& program) {
    const std::wstring file = program.wstring();
    // CreateProcessW may modify the command-line buffer, so it is a mutable wstring rather than a
    // literal.
    std::wstring cmd = L"\"" + file + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(file.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        const auto u8 = program.u8string();
        throw std::runtime_error("无法启动程序: " + std::string(u8.begin(), u8.end()));
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

}  // namespace vantrell
