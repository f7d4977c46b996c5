#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrell {

// A native window: an X11 window id or a Win32 HWND. 0 = none.
using WindowId = std::uint64_t;
// A started process, by its process id. 0 = none.
using ProcessId = std::int64_t;

// One top-level window of a process, with its class name (X11: the class part of WM_CLASS).
struct TopWindow {
    WindowId window = 0;
    std::string className;
};

// The platform's window and process management that quote-program embedding needs. Calls on
// windows that have gone away do nothing. One implementation per platform; tests pass fakes.
class WindowHost {
  public:
    virtual ~WindowHost() = default;

    // Starts the program at `path`, taken exactly as given (not split, not searched on PATH).
    // Returns its process id, or 0 when it cannot be started.
    virtual ProcessId start(const std::string& path) = 0;
    // Waits until the process is ready for input (X11: its first top-level window exists), at
    // most `limit`. Returns early when the process ends.
    virtual void waitReady(ProcessId pid, std::chrono::milliseconds limit) = 0;
    // The process's top-level windows, first found first.
    virtual std::vector<TopWindow> processWindows(ProcessId pid) = 0;
    // Makes `window` a child of `parent` at 0,0, keeping its size.
    virtual void reparent(WindowId window, WindowId parent) = 0;
    virtual void moveResize(WindowId window, int x, int y, int width, int height) = 0;
    // Brings a minimised (iconic) window back to its normal state.
    virtual void restore(WindowId window) = 0;
    // Asks the window to close, as its close box would; does not wait.
    virtual void askClose(WindowId window) = 0;
    // First top-level window of that class in any process, 0 when none.
    virtual WindowId findByClass(const std::string& className) = 0;
    // First top-level window with that title; of process `pid` only unless it is 0.
    virtual WindowId findByTitle(const std::string& title, ProcessId pid) = 0;
    // Presses Enter on the child of `window` of class `buttonClass` titled `buttonTitle`.
    // Returns false when there is no such child.
    virtual bool pressEnter(WindowId window, const std::string& buttonClass,
                            const std::string& buttonTitle) = 0;
    // Waits until a process started by start() has ended, at most `limit`. True when it has.
    virtual bool waitEnded(ProcessId pid, std::chrono::milliseconds limit) = 0;
    // Ends a process started by start(): asks it to end, then forces it after a grace time.
    // Does nothing for a process this host did not start or has already ended.
    virtual void terminate(ProcessId pid) = 0;
};

}  // namespace vantrell
