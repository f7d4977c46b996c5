#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "core/embed/window_host.h"

namespace vantrell {

// WindowHost on Win32: CreateProcessW, WaitForInputIdle, EnumWindows, SetParent, MoveWindow,
// window messages and TerminateProcess. The process handle of every started program is held
// until it is ended.
class Win32WindowHost : public WindowHost {
  public:
    Win32WindowHost() = default;
    ~Win32WindowHost() override;
    Win32WindowHost(const Win32WindowHost&) = delete;
    Win32WindowHost& operator=(const Win32WindowHost&) = delete;

    ProcessId start(const std::string& path) override;
    void waitReady(ProcessId pid, std::chrono::milliseconds limit) override;
    std::vector<TopWindow> processWindows(ProcessId pid) override;
    void reparent(WindowId window, WindowId parent) override;
    void moveResize(WindowId window, int x, int y, int width, int height) override;
    void restore(WindowId window) override;
    void askClose(WindowId window) override;
    WindowId findByClass(const std::string& className) override;
    WindowId findByTitle(const std::string& title, ProcessId pid) override;
    bool pressEnter(WindowId window, const std::string& buttonClass,
                    const std::string& buttonTitle) override;
    bool waitEnded(ProcessId pid, std::chrono::milliseconds limit) override;
    void terminate(ProcessId pid) override;

  private:
    std::map<ProcessId, void*> processes_;  // process id -> process HANDLE
};

}  // namespace vantrell
