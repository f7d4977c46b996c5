#pragma once

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "core/embed/window_host.h"

namespace vantrell {

// The search record of findProcessWindow.
struct ProcessWindow {
    ProcessId pid = 0;
    WindowId window = 0;  // 0 when none
    std::string className;
};

// First top-level window of the process that is not in `skip`.
ProcessWindow findProcessWindow(WindowHost& host, ProcessId pid,
                                const std::set<WindowId>& skip = {});

// What the monitor keeps of one quote program for the life of its main window.
struct QuoteProgram {
    std::string expectedClass;
    WindowId embedded = 0;  // embedded window n
    ProcessId started = 0;  // started process n (the latest press)
    // Instances of earlier presses: their started process was overwritten, they still end at close.
    std::vector<ProcessId> earlier;
};

// The two quote programs hosted in the panels of "监控": starting them, moving their top-level
// windows into the panels, sizing them, and ending them at close. Main thread only.
class QuoteHosting {
  public:
    static constexpr const char* kClass1 = "MetaQuotes::MetaTrader::4.00";
    static constexpr const char* kClass2 = "MAINWND_WX";

    struct Timing {
        std::chrono::milliseconds ready{10000};   // longest wait for a started program
        std::chrono::milliseconds confirm{1000};  // longest wait for program 2's "请确认"
        std::chrono::milliseconds confirmStep{50};
        // Time the programs get, all together, to end by themselves after the close requests
        // before they are ended by force.
        std::chrono::milliseconds settle{2000};
    };

    struct Press {
        bool ignored = false;  // empty path or no such file: nothing was done
        bool failed = false;   // not started, or no top-level window: "未找到行情软件"
        bool adopted = false;  // this press set the embedded window
    };

    explicit QuoteHosting(WindowHost& host) : QuoteHosting(host, Timing{}) {}
    QuoteHosting(WindowHost& host, Timing timing);

    // A press of "打开行情软件n" (n = 1 or 2) with the path of its settings edit. Program 2's
    // window is sized to its panel at once.
    Press press(int n, const std::string& path, WindowId panel, int panelWidth, int panelHeight);

    // Starts the program, moves its top-level windows into `panel` and adopts the first of
    // `expectedClass` (or the first at all when it is empty) as the embedded window.
    bool runAndEmbed(const std::string& commandLine, WindowId panel,
                     const std::string& expectedClass, QuoteProgram& program);

    // One look of program 1's poller: when a top-level window of kClass1 exists it becomes
    // embedded window 1, moves into `panel`, is restored and fills it. True when found.
    bool pollMainWindow(WindowId panel, int panelWidth, int panelHeight);

    // Moves embedded window n (when set) to 0,0 with the panel's client size.
    void fit(int n, int panelWidth, int panelHeight);

    // Close-time shutdown: close requests, the "请确认" step of program 2, then the end of
    // every started process. Touches nothing when nothing was started.
    void shutdown();

    const QuoteProgram& program(int n) const { return programs_.at(n - 1); }

  private:
    QuoteProgram& slot(int n) { return programs_.at(n - 1); }
    void confirmProgram2();

    WindowHost& host_;
    Timing timing_;
    std::vector<QuoteProgram> programs_;
};

}  // namespace vantrell
