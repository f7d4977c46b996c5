#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/embed/window_host.h"

struct xcb_connection_t;

namespace vantrell {

// WindowHost on X11 through its own xcb connection. A process's top-level windows are the
// client windows whose _NET_WM_PID is its id, found under the root window and, when a window
// manager runs, inside its frames; "ready" means its first top-level window is shown.
class X11WindowHost : public WindowHost {
  public:
    // `display` as for xcb_connect (empty: $DISPLAY); `grace` is the time a terminated process
    // gets between SIGTERM and SIGKILL.
    explicit X11WindowHost(const std::string& display = {},
                           std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
    ~X11WindowHost() override;
    X11WindowHost(const X11WindowHost&) = delete;
    X11WindowHost& operator=(const X11WindowHost&) = delete;

    bool connected() const { return conn_ != nullptr; }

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
    struct Client {
        std::uint32_t window = 0;
        std::uint32_t pid = 0;
        std::string className;
    };

    std::vector<Client> clients();
    void collect(std::uint32_t parent, int depth, std::vector<Client>& out);
    std::string property(std::uint32_t window, std::uint32_t atom);
    std::string title(std::uint32_t window);
    std::uint32_t parentOf(std::uint32_t window);
    std::uint32_t findChild(std::uint32_t parent, const std::string& buttonClass,
                            const std::string& buttonTitle, int depth);
    std::uint8_t returnKeycode();
    void withdraw(std::uint32_t window);
    void drain();
    bool ended(ProcessId pid) const;

    xcb_connection_t* conn_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t atomPid_ = 0, atomState_ = 0, atomProtocols_ = 0, atomDelete_ = 0,
                  atomNetName_ = 0;
    std::chrono::milliseconds grace_;
    std::set<ProcessId> started_;
};

}  // namespace vantrell
