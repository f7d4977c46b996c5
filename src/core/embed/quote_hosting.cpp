#include "core/embed/quote_hosting.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

namespace vantrell {

namespace {

// Bound of the window search of runAndEmbed: a process that keeps opening windows, or windows
// that refuse to move, cannot hold the main thread for ever.
constexpr int kMaxWindows = 256;

bool fileExists(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

ProcessWindow findProcessWindow(WindowHost& host, ProcessId pid, const std::set<WindowId>& skip) {
    ProcessWindow found;
    found.pid = pid;
    for (TopWindow& w : host.processWindows(pid)) {
        if (!skip.contains(w.window)) {
            found.window = w.window;
            found.className = std::move(w.className);
            break;
        }
    }
    return found;
}

QuoteHosting::QuoteHosting(WindowHost& host, Timing timing)
    : host_(host), timing_(timing), programs_(2) {
    programs_[0].expectedClass = kClass1;
    programs_[1].expectedClass = kClass2;
}

QuoteHosting::Press QuoteHosting::press(int n, const std::string& path, WindowId panel,
                                        int panelWidth, int panelHeight) {
    Press result;
    QuoteProgram& program = slot(n);
    if (path.empty() || !fileExists(path)) {
        result.ignored = true;
        return result;
    }
    const WindowId before = program.embedded;
    result.failed = !runAndEmbed(path, panel, program.expectedClass, program);
    result.adopted = program.embedded != before && program.embedded != 0;
    if (n == 2) fit(2, panelWidth, panelHeight);
    return result;
}

bool QuoteHosting::runAndEmbed(const std::string& commandLine, WindowId panel,
                               const std::string& expectedClass, QuoteProgram& program) {
    const ProcessId pid = host_.start(commandLine);
    if (pid == 0) return false;
    host_.waitReady(pid, timing_.ready);
    if (program.started != 0) program.earlier.push_back(program.started);
    program.started = pid;

    std::set<WindowId> moved;
    ProcessWindow w = findProcessWindow(host_, pid);
    if (w.window == 0) return false;
    if (w.className == expectedClass || expectedClass.empty()) program.embedded = w.window;
    host_.reparent(w.window, panel);
    moved.insert(w.window);

    // Every further top-level window of the process follows; a window already moved is not
    // taken again even when it is still reported as top-level.
    for (int i = 0; i < kMaxWindows; ++i) {
        w = findProcessWindow(host_, pid, moved);
        if (w.window == 0) break;
        if (w.className == expectedClass && program.embedded == 0) {
            program.embedded = w.window;
        }
        host_.reparent(w.window, panel);
        moved.insert(w.window);
    }
    return true;
}

bool QuoteHosting::pollMainWindow(WindowId panel, int panelWidth, int panelHeight) {
    const WindowId w = host_.findByClass(kClass1);
    if (w == 0) return false;
    QuoteProgram& program = slot(1);
    program.embedded = w;
    host_.reparent(w, panel);
    host_.restore(w);
    host_.moveResize(w, 0, 0, panelWidth, panelHeight);
    return true;
}

void QuoteHosting::fit(int n, int panelWidth, int panelHeight) {
    const WindowId w = slot(n).embedded;
    if (w != 0) host_.moveResize(w, 0, 0, panelWidth, panelHeight);
}

void QuoteHosting::shutdown() {
    if (programs_[0].embedded != 0) host_.askClose(programs_[0].embedded);
    if (programs_[1].embedded != 0) {
        host_.askClose(programs_[1].embedded);
        confirmProgram2();
    }
    // A program that was asked to close (or just confirmed) gets the time to do so before it
    // is ended; one that does not react is ended all the same.
    const auto deadline = std::chrono::steady_clock::now() + timing_.settle;
    auto end = [&](ProcessId pid) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        host_.waitEnded(pid, std::max(left, std::chrono::milliseconds(0)));
        host_.terminate(pid);
    };
    for (QuoteProgram& program : programs_) {
        for (ProcessId pid : program.earlier) end(pid);
        if (program.started != 0) end(program.started);
    }
}

// Program 2 asks "请确认" before it closes; its "是(&Y)" button gets an Enter. The dialog is
// looked for among program 2's own windows only, so no other program's dialog is confirmed.
void QuoteHosting::confirmProgram2() {
    const ProcessId pid = programs_[1].started;
    const auto step = std::max(timing_.confirmStep, std::chrono::milliseconds(1));
    for (auto waited = std::chrono::milliseconds(0); waited <= timing_.confirm; waited += step) {
        const WindowId dialog = host_.findByTitle("请确认", pid);
        if (dialog != 0 && host_.pressEnter(dialog, "Button", "是(&Y)")) return;
        std::this_thread::sleep_for(step);
    }
}

}  // namespace vantrell
