/*
 * Implements WindowHost on Win32. It converts the interface's UTF-8 strings to the UTF-16 strings
 * the W functions take and back, and converts WindowId integers to HWND handles and back. Every
 * started process keeps its process handle in processes_, keyed by pid. waitReady, waitEnded and
 * terminate act only on those pids, and the handle is closed by terminate or by the destructor.
 * Window searches walk the top-level windows with EnumWindows and pass a search struct through the
 * LPARAM.
 */
#include "gui/embed/window_host_win32.h"

#include <memory>

#include <windows.h>

#include "gui/embed/platform_window_host.h"

namespace vantrell {

namespace {

// Two passes: the call with a null buffer returns the needed UTF-16 length, and the second call
// fills a string of exactly that size; empty text returns at once.
std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Same two-pass scheme in the other direction: first the byte count of the UTF-8 result, then the
// conversion into a string of that size.
std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// The id round-trips through uintptr_t, so windowId(hwnd(x)) gives back x; id 0 is the null
// handle.
HWND hwnd(WindowId w) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w)); }

WindowId windowId(HWND w) { return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(w)); }

// Class names are read into a 256-character buffer; a failed call gives an empty string.
std::string classOf(HWND w) {
    wchar_t buffer[256] = {};
    const int n = GetClassNameW(w, buffer, 256);
    return n > 0 ? utf8(std::wstring(buffer, static_cast<std::size_t>(n))) : std::string();
}

struct Search {
    DWORD pid = 0;
    std::vector<TopWindow>* out = nullptr;
};

// Appends every top-level window owned by the searched process; returning TRUE lets EnumWindows go
// on to the next window.
BOOL CALLBACK collectWindow(HWND w, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == search->pid) search->out->push_back({windowId(w), classOf(w)});
    return TRUE;
}

struct TitleSearch {
    std::wstring title;
    DWORD pid = 0;
    HWND found = nullptr;
};

// pid 0 matches windows of any process; the title has to equal the wanted one exactly, and
// returning FALSE stops the walk at the first match.
BOOL CALLBACK matchTitle(HWND w, LPARAM param) {
    auto* search = reinterpret_cast<TitleSearch*>(param);
    if (search->pid != 0) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != search->pid) return TRUE;
    }
    const int length = GetWindowTextLengthW(w);
    // One extra character for the terminator GetWindowTextW writes; the string is then cut to the
    // count actually copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(w, text.data(), length + 1)));
    if (text != search->title) return TRUE;
    search->found = w;
    return FALSE;
}

}  // namespace

std::unique_ptr<WindowHost> makeWindowHost() { return std::make_unique<Win32WindowHost>(); }

// Programs still running are not ended here; only their handles are closed.
Win32WindowHost::~Win32WindowHost() {
    for (auto& [pid, handle] : processes_) CloseHandle(static_cast<HANDLE>(handle));
}

ProcessId Win32WindowHost::start(const std::string& path) {
    // The path is the program itself, never split at a space: the command line holds it quoted.
    const std::wstring application = wide(path);
    std::wstring commandLine = L"\"" + application + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION info{};
    // On failure nothing is recorded and pid 0 is returned.
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                        &info)) {
        return 0;
    }
    // Only the process handle is needed later; the thread handle is closed at once.
    CloseHandle(info.hThread);
    const auto pid = static_cast<ProcessId>(info.dwProcessId);
    processes_[pid] = info.hProcess;
    return pid;
}

void Win32WindowHost::waitReady(ProcessId pid, std::chrono::milliseconds limit) {
    auto it = processes_.find(pid);
    if (it == processes_.end()) return;
    // Waits until the program is idle waiting for input or the limit runs out; the result is
    // ignored, and an unknown pid returns at once.
    WaitForInputIdle(static_cast<HANDLE>(it->second), static_cast<DWORD>(limit.count()));
}

std::vector<TopWindow> Win32WindowHost::processWindows(ProcessId pid) {
    std::vector<TopWindow> out;
    Search search{static_cast<DWORD>(pid), &out};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&search));
    return out;
}

void Win32WindowHost::reparent(WindowId window, WindowId parent) {
    SetParent(hwnd(window), hwnd(parent));
    // SWP_NOSIZE keeps the size and moves the window to the top-left corner of its new parent's
    // client area.
    SetWindowPos(hwnd(window), nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

void Win32WindowHost::moveResize(WindowId window, int x, int y, int width, int height) {
    MoveWindow(hwnd(window), x, y, width, height, TRUE);
}

void Win32WindowHost::restore(WindowId window) {
    // SendMessageW waits until the window has handled the restore.
    SendMessageW(hwnd(window), WM_SYSCOMMAND, SC_RESTORE, 0);
}

// Posted, not sent: the call does not wait, and the program may still refuse to close.
void Win32WindowHost::askClose(WindowId window) { PostMessageW(hwnd(window), WM_CLOSE, 0, 0); }

WindowId Win32WindowHost::findByClass(const std::string& className) {
    // The first top-level window of that class in any process; none gives id 0.
    return windowId(FindWindowW(wide(className).c_str(), nullptr));
}

WindowId Win32WindowHost::findByTitle(const std::string& title, ProcessId pid) {
    TitleSearch search{wide(title), static_cast<DWORD>(pid), nullptr};
    EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&search));
    return windowId(search.found);
}

bool Win32WindowHost::pressEnter(WindowId window, const std::string& buttonClass,
                                 const std::string& buttonTitle) {
    HWND button =
        FindWindowExW(hwnd(window), nullptr, wide(buttonClass).c_str(), wide(buttonTitle).c_str());
    if (button == nullptr) return false;
    // Only a key-down is posted; true means the button was found and the key posted, not that the
    // program acted on it.
    PostMessageW(button, WM_KEYDOWN, VK_RETURN, 0);
    return true;
}

bool Win32WindowHost::waitEnded(ProcessId pid, std::chrono::milliseconds limit) {
    auto it = processes_.find(pid);
    // A pid not started here counts as ended.
    if (it == processes_.end()) return true;
    return WaitForSingleObject(static_cast<HANDLE>(it->second),
                               static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
}

void Win32WindowHost::terminate(ProcessId pid) {
    auto it = processes_.find(pid);
    if (it == processes_.end()) return;
    auto* process = static_cast<HANDLE>(it->second);
    // The process is killed only if it is still running; either way its handle is closed and its
    // entry removed, so a second call does nothing.
    if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) TerminateProcess(process, 0);
    CloseHandle(process);
    processes_.erase(it);
}

}  // namespace vantrell
