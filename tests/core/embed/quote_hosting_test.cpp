/*
 * Checks QuoteHosting against an in-memory WindowHost. press starts a program file for panel 1 or
 * 2, moves every top-level window of the new process into the given parent, and embeds the first
 * window of the expected class, sized to the panel. For program 1 the main window may appear
 * later, and pollMainWindow finds it by class; fit resizes only embedded windows. shutdown asks
 * each embedded window to close, looks in program 2's process for the 请确认 dialog and presses its
 * 是(&Y) button. It then waits on and ends every started process in start order. The tests compare
 * the host's recorded calls with exact expected sequences.
 */
#include "core/embed/quote_hosting.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrell {
namespace {

// A window host in memory: processes with their top-level windows. A window moved into another
// leaves the top-level list unless it refuses to move. Every call is recorded.
class FakeHost : public WindowHost {
  public:
    // Each host call is appended as text such as "move 12 0,0 746x300", which the tests compare
    // whole.
    std::vector<std::string> calls;
    std::map<ProcessId, std::vector<TopWindow>> windowsOf;   // by process, filled at start
    std::map<std::string, std::vector<TopWindow>> programs;  // what starting a path opens
    // Windows whose reparent is recorded but which stay in their process's top-level list.
    std::set<WindowId> refusing;
    // The window findByClass returns for each class name; a class not listed gives 0.
    std::map<std::string, WindowId> byClass;
    int dialogAfterLooks = -1;  // "请确认" shows on this look of findByTitle; -1 never
    bool endless = false;       // the process opens a new window whenever one is looked for
    // start hands out process ids counting up from 100, so the first started process is 100 and
    // the second is 101.
    ProcessId nextPid = 100;
    WindowId nextWindow = 5000;

    ProcessId start(const std::string& path) override {
        calls.push_back("start " + path);
        auto it = programs.find(path);
        // A path that is not in programs fails to start, which start reports by returning process
        // 0.
        if (it == programs.end()) return 0;
        windowsOf[nextPid] = it->second;
        return nextPid++;
    }
    void waitReady(ProcessId pid, std::chrono::milliseconds) override {
        calls.push_back("wait " + std::to_string(pid));
    }
    std::vector<TopWindow> processWindows(ProcessId pid) override {
        // When endless is set, each look adds one more window, so the list never becomes empty.
        if (endless) windowsOf[pid].push_back({nextWindow++, "X"});
        return windowsOf[pid];
    }
    void reparent(WindowId w, WindowId parent) override {
        calls.push_back("reparent " + std::to_string(w) + " " + std::to_string(parent));
        // A refusing window stays in the top-level list, so the code under test cannot simply
        // repeat until the list is empty.
        if (refusing.contains(w)) return;
        for (auto& [pid, list] : windowsOf)
            std::erase_if(list, [&](auto& t) { return t.window == w; });
    }
    void moveResize(WindowId w, int x, int y, int width, int height) override {
        calls.push_back("move " + std::to_string(w) + " " + std::to_string(x) + "," +
                        std::to_string(y) + " " + std::to_string(width) + "x" +
                        std::to_string(height));
    }
    void restore(WindowId w) override { calls.push_back("restore " + std::to_string(w)); }
    void askClose(WindowId w) override { calls.push_back("close " + std::to_string(w)); }
    WindowId findByClass(const std::string& cls) override {
        auto it = byClass.find(cls);
        return it == byClass.end() ? 0 : it->second;
    }
    WindowId findByTitle(const std::string& title, ProcessId pid) override {
        calls.push_back("find " + title + " " + std::to_string(pid));
        // With dialogAfterLooks at 2, the first two looks return 0 and the third returns 900;
        // after that the count is below zero and every look returns 0 again.
        return dialogAfterLooks >= 0 && --dialogAfterLooks < 0 ? 900 : 0;
    }
    bool pressEnter(WindowId w, const std::string& cls, const std::string& title) override {
        calls.push_back("enter " + std::to_string(w) + " " + cls + " " + title);
        return true;
    }
    bool waitEnded(ProcessId pid, std::chrono::milliseconds) override {
        calls.push_back("settle " + std::to_string(pid));
        // Always reports that the process did not end in time, so each wait is followed by
        // terminate in the recorded calls.
        return false;
    }
    void terminate(ProcessId pid) override { calls.push_back("end " + std::to_string(pid)); }

    std::vector<std::string> callsStarting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        }
        return out;
    }
};

class QuoteHostingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own directory, named after the random seed and the test, so runs and
        // tests do not share files.
        dir =
            std::filesystem::temp_directory_path() /
            ("quote_hosting_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        program1 = (dir / "terminal.exe").string();
        // The second program's file name holds a space and non-ASCII characters, and press must
        // still take it as an existing file.
        program2 = (dir / "行情 软件.exe").string();
        // press treats only an existing file as a program, so both files are created with one
        // byte.
        std::ofstream(program1) << "x";
        std::ofstream(program2) << "x";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Short waits for the confirmation search and no settle time keep the shutdown tests fast
    // while still allowing several looks.
    QuoteHosting::Timing fast() {
        QuoteHosting::Timing t;
        t.confirm = std::chrono::milliseconds(10);
        t.confirmStep = std::chrono::milliseconds(1);
        t.settle = std::chrono::milliseconds(0);
        return t;
    }

    std::filesystem::path dir;
    std::string program1, program2;
    FakeHost host;
};

TEST_F(QuoteHostingTest, PressWithoutAFileDoesNothing) {
    QuoteHosting hosting(host, fast());
    // An empty path, a file that does not exist and a directory are all ignored rather than
    // failed, and none of them reaches the host.
    for (const std::string& path : {std::string(), (dir / "missing.exe").string(), dir.string()}) {
        const auto r = hosting.press(2, path, 77, 700, 400);
        EXPECT_TRUE(r.ignored) << path;
        EXPECT_FALSE(r.failed) << path;
    }
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(QuoteHostingTest, AllWindowsMoveAndTheFirstOfTheExpectedClassIsEmbedded) {
    struct Case {
        const char* name;
        std::vector<TopWindow> windows;
        WindowId embedded;
    };
    // Program 2's expected class is MAINWND_WX; each case puts it in a different place, or leaves
    // it out.
    const std::vector<Case> cases = {
        {"second of the class", {{11, "Splash"}, {12, "MAINWND_WX"}, {13, "Tool"}}, 12},
        {"first of the class", {{11, "MAINWND_WX"}, {12, "MAINWND_WX"}}, 11},
        {"none of the class", {{11, "Splash"}, {12, "Tool"}}, 0},
    };
    for (const Case& c : cases) {
        FakeHost h;
        h.programs[program2] = c.windows;
        QuoteHosting hosting(h, fast());
        const auto r = hosting.press(2, program2, 77, 700, 400);
        EXPECT_FALSE(r.failed) << c.name;
        EXPECT_EQ(hosting.program(2).embedded, c.embedded) << c.name;
        // Each case uses a fresh FakeHost, so the started process is always 100.
        EXPECT_EQ(hosting.program(2).started, 100) << c.name;
        std::vector<std::string> moved;
        for (const auto& w : c.windows)
            moved.push_back("reparent " + std::to_string(w.window) + " 77");
        // Every window is moved into parent 77, in list order, whether or not it is the embedded
        // one.
        EXPECT_EQ(h.callsStarting("reparent"), moved) << c.name;
        // Program 2 fills its panel right away.
        const std::vector<std::string> fill =
            c.embedded
                ? std::vector<std::string>{"move " + std::to_string(c.embedded) + " 0,0 700x400"}
                : std::vector<std::string>{};
        EXPECT_EQ(h.callsStarting("move"), fill) << c.name;
    }
}

TEST_F(QuoteHostingTest, StartFailureOrNoWindowFails) {
    QuoteHosting hosting(host, fast());
    // Not startable: nothing is kept.
    auto r = hosting.press(1, program1, 55, 700, 270);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(hosting.program(1).started, 0);

    // Started, but shows no window: the process is kept so that close ends it.
    host.programs[program1] = {};
    r = hosting.press(1, program1, 55, 700, 270);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(hosting.program(1).started, 100);
    EXPECT_EQ(hosting.program(1).embedded, 0u);
}

TEST_F(QuoteHostingTest, WindowSearchIsBounded) {
    // A window that refuses to move stays top-level; it is not taken again.
    host.programs[program2] = {{11, "Splash"}, {12, "MAINWND_WX"}};
    host.refusing = {11};
    QuoteHosting hosting(host, fast());
    EXPECT_FALSE(hosting.press(2, program2, 77, 10, 10).failed);
    // Window 11 refuses and stays top-level, yet is reparented only once; window 12 is then taken
    // and embedded.
    EXPECT_EQ(host.callsStarting("reparent"),
              (std::vector<std::string>{"reparent 11 77", "reparent 12 77"}));

    // A process that opens windows without end does not hold the search for ever.
    FakeHost endless;
    endless.programs[program2] = {};
    endless.endless = true;
    QuoteHosting hosting2(endless, fast());
    EXPECT_FALSE(hosting2.press(2, program2, 77, 10, 10).failed);
    // Only a bound on the number of reparent calls is checked, not an exact count.
    EXPECT_LT(endless.callsStarting("reparent").size(), 1000u);
}

TEST_F(QuoteHostingTest, PollerAdoptsOnlyAWindowItFinds) {
    host.programs[program1] = {{21, "Login"}};
    QuoteHosting hosting(host, fast());
    const auto r = hosting.press(1, program1, 55, 700, 270);
    // Program 1's only window has class Login, not kClass1, so press adopts nothing and the first
    // poll finds nothing.
    EXPECT_FALSE(r.adopted);
    EXPECT_FALSE(hosting.pollMainWindow(55, 700, 270));
    EXPECT_EQ(hosting.program(1).embedded, 0u);

    // findByClass now returns 22 for kClass1, as if the main window had appeared.
    host.byClass[QuoteHosting::kClass1] = 22;
    host.calls.clear();
    EXPECT_TRUE(hosting.pollMainWindow(55, 746, 276));
    EXPECT_EQ(hosting.program(1).embedded, 22u);
    // The poll moves the found window into the panel, restores it and sizes it to this poll's
    // size, not the size given to press.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"reparent 22 55", "restore 22", "move 22 0,0 746x276"}));

    // A later look that finds nothing leaves the embedded window as it is.
    host.byClass.clear();
    EXPECT_FALSE(hosting.pollMainWindow(55, 746, 276));
    EXPECT_EQ(hosting.program(1).embedded, 22u);
}

TEST_F(QuoteHostingTest, FitMovesOnlyEmbeddedWindows) {
    host.programs[program2] = {{12, "MAINWND_WX"}};
    QuoteHosting hosting(host, fast());
    hosting.press(2, program2, 77, 700, 400);
    host.calls.clear();
    // Program 1 was never started, so fitting panel 1 moves nothing.
    hosting.fit(1, 300, 200);
    hosting.fit(2, 746, 300);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"move 12 0,0 746x300"}));
}

TEST_F(QuoteHostingTest, ShutdownClosesConfirmsThenEnds) {
    host.programs[program1] = {{31, QuoteHosting::kClass1}};
    host.programs[program2] = {{12, "MAINWND_WX"}};
    host.dialogAfterLooks = 2;  // "请确认" shows on the third look
    QuoteHosting hosting(host, fast());
    hosting.press(1, program1, 55, 700, 270);
    hosting.press(2, program2, 77, 700, 400);
    host.calls.clear();
    hosting.shutdown();
    // Both windows are asked to close first. The dialog is then sought in process 101, program
    // 2's, until the third look finds window 900. After that, each process is waited on and ended,
    // 100 before 101.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{
                  "close 31", "close 12", "find 请确认 101", "find 请确认 101", "find 请确认 101",
                  "enter 900 Button 是(&Y)", "settle 100", "end 100", "settle 101", "end 101"}));
}

TEST_F(QuoteHostingTest, ShutdownWithoutDialogGivesUpAndEndsBoth) {
    host.programs[program2] = {{12, "MAINWND_WX"}};
    QuoteHosting hosting(host, fast());
    hosting.press(2, program2, 77, 700, 400);
    host.calls.clear();
    hosting.shutdown();
    // With dialogAfterLooks left at -1 the dialog never shows. The search still looks and stops
    // when the confirm time runs out, nothing is pressed, and the process is ended anyway.
    EXPECT_TRUE(host.callsStarting("enter").empty());
    EXPECT_FALSE(host.callsStarting("find").empty());
    EXPECT_EQ(host.callsStarting("end"), (std::vector<std::string>{"end 100"}));
}

TEST_F(QuoteHostingTest, ShutdownEndsEveryStartedInstance) {
    host.programs[program1] = {{21, "Login"}};
    QuoteHosting hosting(host, fast());
    hosting.press(1, program1, 55, 700, 270);
    hosting.press(1, program1, 55, 700, 270);
    // The second press of the same program starts a new process, and program(1) reports the latest
    // one.
    EXPECT_EQ(hosting.program(1).started, 101);
    host.calls.clear();
    hosting.shutdown();
    // No window was embedded: no close request, only the two processes end, oldest first.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"settle 100", "end 100", "settle 101", "end 101"}));
}

TEST_F(QuoteHostingTest, ShutdownWithNothingStartedTouchesNothing) {
    QuoteHosting hosting(host, fast());
    hosting.shutdown();
    // With nothing started, there are no close, search, wait or end calls.
    EXPECT_TRUE(host.calls.empty());
}

}  // namespace
}  // namespace vantrell
