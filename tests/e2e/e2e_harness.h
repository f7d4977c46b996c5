#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include "support/files.h"
#include "support/temp_dir.h"

// End-to-end harness: the real backoffice-sim and the real headless monitor as child processes.
namespace vantrell::e2e {

// A folder of its own for one case, removed at the end.
using testing::TempDir;

using testing::readFile;
// Writes text to file readable by its owner alone, as a session cookie file must be.
void writePrivateFile(const std::filesystem::path& file, const std::string& text);
// "yyyy-mm-dd hh:nn:ss" of the local time now: the monitor asks for "today" by its own clock, so
// a simulator frozen at this time answers for the same day.
std::string localNow();

// A customer logging in from the watched place ("泰安客" at 60.216.9.9), a position of 20 lots
// of 15 kg, more than the position limit, and the price at the day's high: the simulator
// events that raise the login, place, position and high-price alarms.
extern const std::vector<nlohmann::json> kWatchedCustomerEvents;
// A deposit of 50000 by "储户" that succeeded at this moment: the deposit alarm's event.
nlohmann::json depositNow();

// How a child process ended.
struct Exit {
    bool exited = false;  // ended by itself (not killed by us at the deadline)
    int status = -1;      // exit status, or -signal
    double seconds = 0;   // from start to end
};

// A child process with standard output and error in files.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          const std::filesystem::path& out, const std::filesystem::path& err);
    ~Child();  // kills and reaps a child still running
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits until the child ends or bound passes (then kills it: exited stays false).
    Exit wait(std::chrono::milliseconds bound);
    void signal(int sig) const;
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    std::chrono::steady_clock::time_point started_;
    std::optional<Exit> exit_;
};

// backoffice-sim on a free port with a still world frozen at the local time now. A sanitizer
// report on its standard error fails the case.
class Sim {
  public:
    explicit Sim(std::vector<std::string> extraArgs = {});
    ~Sim();
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;
    const std::string& hostPort() const { return hostPort_; }
    std::string url() const { return "http://" + hostPort_; }

    // Signs in with demo/demo: "DWRSESSIONID=...; JSESSIONID=...".
    std::string login() const;
    // The AUsessionId that the surface page gives this cookie.
    std::string sessionId(const std::string& cookie) const;

    nlohmann::json get(const std::string& target) const;
    nlohmann::json post(const std::string& target, const std::string& body) const;
    nlohmann::json requests(const std::string& path = {}) const;
    // Requests received so far for path.
    std::size_t count(const std::string& path) const;
    nlohmann::json sms() const { return get("/sim/sms"); }
    nlohmann::json state() const { return get("/sim/state"); }
    void fault(const std::string& endpoint, const std::string& mode) const;
    nlohmann::json event(const nlohmann::json& e) const;

    void stop() const;    // SIGSTOP: the port still accepts, nothing answers
    void resume() const;  // SIGCONT

  private:
    TempDir dir_;
    std::unique_ptr<Child> child_;
    std::string hostPort_;
};

// The texts the simulator's robots heard, all but the stop's message ("监控已停止:").
std::vector<std::string> robotTexts(const Sim& sim);

// The nine task paths of the monitor, by task number.
const std::map<int, std::string>& taskPaths();

// Run length and time-out are scaled by slowdown() when the monitor starts.
struct MonitorOptions {
    double runFor = 5;
    long timeoutMs = 800;                         // VANTRELL_TEST_TIMEOUT_MS
    std::map<std::string, std::string> settings;  // extra [config] keys
    // The program (in the build's bin folder, or an absolute path) and its first arguments.
    std::vector<std::string> program = {"vantrell-headless"};
    std::string journal;                     // --journal PATH|URL; empty: not given
    std::string sections;                    // more of config.ini after [config], as written
    std::map<std::string, std::string> env;  // more environment of the monitor
    std::filesystem::path out;               // standard output; empty: out.txt in its folder
};

// One headless monitor run: config.ini, cookie file and snapshot in a folder of its own.
class Monitor {
  public:
    Monitor(const Sim& sim, const std::string& cookie, MonitorOptions options);
    // Waits for the end: run-for plus bound (scaled). A sanitizer report on standard error
    // fails the case.
    Exit wait(std::chrono::milliseconds bound = std::chrono::seconds(5));
    // Waits until standard output holds text; false at the time-out (scaled).
    bool waitForLog(const std::string& text,
                    std::chrono::milliseconds bound = std::chrono::seconds(5)) const;
    std::string out() const { return readFile(dir_.path() / "out.txt"); }
    // The cookie file the monitor was started with (and watches).
    std::filesystem::path cookieFile() const { return dir_.path() / "cookie.txt"; }
    std::string err() const { return readFile(dir_.path() / "err.txt"); }
    std::vector<std::string> logLines() const;
    nlohmann::json snapshot() const;
    void signal(int sig) const { child_->signal(sig); }
    // Sends sig and waits up to bound (scaled) for the end; a sanitizer report fails the case.
    Exit stop(int sig, std::chrono::milliseconds bound);

  private:
    TempDir dir_;
    MonitorOptions options_;
    std::unique_ptr<Child> child_;
};

// Waits until the monitor's first fill of the online and funds lists is done (their rows are
// in the snapshot): an event after it enters lists already filled. False at the time-out.
bool waitForFirstFill(const Monitor& monitor,
                      std::chrono::milliseconds bound = std::chrono::seconds(5));

// Runs vantrell-headless with any arguments (for the refused start); bound is scaled.
Exit runMonitor(const std::vector<std::string>& args, const std::filesystem::path& dir,
                std::chrono::milliseconds bound);

// The log lines that contain text.
std::size_t countLines(const std::vector<std::string>& lines, const std::string& text);

// VANTRELL_E2E_SLOWDOWN: a factor (1 when unset) for every run length, time-out and time bound
// of the cases, for builds whose programs run several times slower (ThreadSanitizer).
double slowdown();
std::chrono::milliseconds scaled(std::chrono::milliseconds bound);

// Polls until pred() holds or bound (scaled) passes.
template <class Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + scaled(bound);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace vantrell::e2e
