#include <string>

#include <windows.h>

#include "core/base/single_instance.h"

namespace vantrell {

// A named mutex; the system reports ERROR_ALREADY_EXISTS when another copy holds one. The
// handle stays open for the life of the process.
SingleInstance::SingleInstance(const std::string& title) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, title.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, title.c_str(), -1, wide.data(), n);
    HANDLE h = CreateMutexW(nullptr, FALSE, wide.c_str());
    alreadyRunning_ = GetLastError() == ERROR_ALREADY_EXISTS;
    handle_ = h;
}

SingleInstance::~SingleInstance() {
    // Kept until the process ends.
}

}  // namespace vantrell
