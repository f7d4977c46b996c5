/*
 * Runs the programs under test as child processes and drives them. Child spawns a program with a
 * chosen environment and output files, then reaps it within a deadline. Sim starts the back-office
 * simulator on a kernel-chosen port and talks to its /sim control endpoints, while Monitor writes
 * a private cookie file and config.ini into its own temporary folder, starts the monitor and reads
 * its output and snapshot file back. Deadlines pass through scaled(), which multiplies them by the
 * VANTRELL_E2E_SLOWDOWN factor. Sanitizer reports on standard error become test failures when a
 * child is stopped or waited for, and when a Sim is destroyed.
 */
#include "e2e/e2e_harness.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/net/http_client.h"
#include "support/sim_login.h"

extern char** environ;

namespace vantrell::e2e {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Joins a program name to the build's binary folder.
std::string bin(const std::string& name) { return std::string(VANTRELL_BIN_DIR) + "/" + name; }

// A sanitized build reports on standard error ("WARNING: ThreadSanitizer: data race", ...); the
// report fails the case even when the program still ended with status 0.
void expectNoSanitizerReport(const std::string& program, const std::string& err) {
    // Any occurrence of "Sanitizer" in the text counts as a report.
    if (err.find("Sanitizer") != std::string::npos)
        ADD_FAILURE() << program << " reported on standard error:\n" << err;
}

HttpResponse control(const std::string& method, const std::string& url, const std::string& body) {
    HttpRequest req;
    req.method = method;
    req.url = url;
    req.body = body;
    req.contentType = "application/json";
    // These time-outs are fixed and not stretched by slowdown().
    req.timeouts = {std::chrono::milliseconds(3000), std::chrono::milliseconds(5000)};
    return httpRequest(req);
}

}  // namespace

// A login from an address, an open position for the same customer, and a price.
const std::vector<nlohmann::json> kWatchedCustomerEvents = {
    {{"event", "login"}, {"name", "泰安客"}, {"traderid", "163199001"}, {"ip", "60.216.9.9"}},
    {{"event", "position"},
     {"name", "泰安客"},
     {"qty", 20},
     {"size", 15},
     {"dir", "买"},
     {"price", 3713}},
    {{"event", "price"}, {"price", 3747}, {"high", 3747}, {"low", 3684}},
};

// Each call stamps the deposit with the current local time.
nlohmann::json depositNow() {
    return {{"event", "transfer"}, {"name", "储户"},   {"amount", 50000},
            {"type", "入金"},      {"status", "成功"}, {"time", localNow()}};
}

void writePrivateFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    // Leaves the file readable and writable by its owner only.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

bool waitForFirstFill(const Monitor& monitor, std::chrono::milliseconds bound) {
    // A snapshot not yet written reads as an empty object, so the check keeps failing until the
    // first write has both lists filled.
    return waitUntil(
        [&] {
            const nlohmann::json s = monitor.snapshot();
            return s.contains("lists") && !s["lists"]["ListView_zaixianjiankong"].empty() &&
                   !s["lists"]["ListView_kehuzijinchaxun"].empty();
        },
        bound);
}

std::vector<std::string> robotTexts(const Sim& sim) {
    std::vector<std::string> out;
    for (const nlohmann::json& m : sim.get("/sim/webhooks")) {
        const std::string text = m.value("text", "");
        // Every robot text that does not begin with this prefix is kept.
        if (!text.starts_with("监控已停止:")) out.push_back(text);
    }
    return out;
}

std::string localNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r does not share a static result, so cases on several threads can call it; the
    // 19-character result fits the 32-byte buffer.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
             const fs::path& out, const fs::path& err) {
    std::vector<std::string> envText;
    // Inherited variables are kept unless env names the same key, and env's pairs are added after
    // them, so env overrides the inherited value.
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        if (!env.count(kv.substr(0, kv.find('=')))) envText.push_back(kv);
    }
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> args, envp;
    // These pointers point into argv and envText, which stay alive until posix_spawn has returned.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input reads /dev/null; standard output and error go to files truncated on open and
    // created with mode 0600.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child starts with the signals' default actions, as from a shell or a service manager,
    // whatever this process ignores at the moment (curl ignores SIGPIPE during its transfers).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int sig : {SIGPIPE, SIGINT, SIGTERM}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    // Taken before spawning, so Exit::seconds includes the child's start-up.
    started_ = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid_, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number on failure rather than setting errno.
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
}

Child::~Child() {
    // A child not yet reaped is sent SIGCONT, then wait(0ms) polls once and, if it has not ended,
    // kills it with SIGKILL and reaps it.
    if (!exit_) {
        ::kill(pid_, SIGCONT);
        wait(0ms);
    }
}

Exit Child::wait(std::chrono::milliseconds bound) {
    // The first result is cached in exit_, so later waits return the same Exit and signal() does
    // nothing.
    if (exit_) return *exit_;
    const auto end = std::chrono::steady_clock::now() + bound;
    int status = 0;
    Exit e;
    for (;;) {
        // Polls every 10 ms without blocking; at the deadline the child is killed and reaped with
        // a blocking waitpid, and exited stays false.
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            e.exited = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    // An exit code, or the negated signal number, so a child killed by SIGKILL gives -9.
    e.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    e.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    exit_ = e;
    return e;
}

void Child::signal(int sig) const {
    if (!exit_) ::kill(pid_, sig);
}

Sim::Sim(std::vector<std::string> extraArgs) {
    // Port 0 lets the simulator choose its port; the seed, customer count, churn setting, clock
    // and hang time are fixed, and extraArgs come after them on the command line.
    std::vector<std::string> argv = {bin("backoffice-sim"),
                                     "--port",
                                     "0",
                                     "--seed",
                                     "7",
                                     "--customers",
                                     "30",
                                     "--churn",
                                     "off",
                                     "--now",
                                     localNow(),
                                     "--hang-seconds",
                                     "30"};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    child_ = std::make_unique<Child>(argv, std::map<std::string, std::string>{},
                                     dir_.path() / "sim.log", dir_.path() / "sim.err");
    // Compiled once: libstdc++ fills a shared character table unguarded while compiling a
    // regular expression, and cases start simulators from several threads.
    static const std::regex announced(R"(listening on http://(127\.0\.0\.1:\d+))");
    std::smatch m;
    std::string text;
    // Rereads sim.log for up to 10 s until the announce line appears; m points into text, which is
    // not read again after the successful search, so m[1] is still valid below.
    const bool up = waitUntil(
        [&] {
            text = readFile(dir_.path() / "sim.log");
            return std::regex_search(text, m, announced);
        },
        10s);
    if (!up) throw std::runtime_error("backoffice-sim did not start: " + text);
    hostPort_ = m[1];
}

Sim::~Sim() {
    // Resetting child_ first ends and reaps the simulator, so sim.err is complete before it is
    // read.
    child_.reset();
    expectNoSanitizerReport("backoffice-sim", readFile(dir_.path() / "sim.err"));
}

std::string Sim::login() const {
    const auto colon = hostPort_.find(':');
    // hostPort_ is split at the colon into the host and port that httplib wants.
    httplib::Client client(hostPort_.substr(0, colon), std::stoi(hostPort_.substr(colon + 1)));
    client.set_read_timeout(5, 0);
    return testing::simLogin(client);
}

std::string Sim::sessionId(const std::string& cookie) const {
    HttpRequest req;
    req.url = url() + "/member/common/surface/index.jsp";
    req.headers = {"Cookie: " + cookie};
    // Returns the text between the marker and the next single quote, an empty string when the
    // marker is missing, and the rest of the body when no closing quote follows.
    const std::string body = httpRequest(req).body;
    const std::string marker = "var AUsessionId='";
    const auto p = body.find(marker);
    if (p == std::string::npos) return {};
    const auto b = p + marker.size();
    return body.substr(b, body.find('\'', b) - b);
}

nlohmann::json Sim::get(const std::string& target) const {
    // Parsing throws if the answer is not JSON.
    return nlohmann::json::parse(control("GET", url() + target, {}).body);
}

nlohmann::json Sim::post(const std::string& target, const std::string& body) const {
    // An empty body is sent as "{}".
    return nlohmann::json::parse(control("POST", url() + target, body.empty() ? "{}" : body).body);
}

nlohmann::json Sim::requests(const std::string& path) const {
    // The path goes into the query string as given, without encoding.
    return get(path.empty() ? "/sim/requests" : "/sim/requests?path=" + path);
}

std::size_t Sim::count(const std::string& path) const { return requests(path).size(); }

void Sim::fault(const std::string& endpoint, const std::string& mode) const {
    post("/sim/fault?endpoint=" + endpoint + "&mode=" + mode, "{}");
}

nlohmann::json Sim::event(const nlohmann::json& e) const { return post("/sim/event", e.dump()); }

// SIGSTOP freezes the whole simulator process and SIGCONT lets it go on; neither does anything
// once the child has been reaped.
void Sim::stop() const { child_->signal(SIGSTOP); }
void Sim::resume() const { child_->signal(SIGCONT); }

const std::map<int, std::string>& taskPaths() {
    // Maps task numbers to request paths; the table is built once, on first use.
    static const std::map<int, std::string> paths = {
        {0, "/member/monitor/useronline!data.action"},
        {1, "/member/monitor/customerhold!sum.action"},
        {5, "/member/monitor/membertoucun!sum.action"},
        {6, "/member/monitor/customerhold!hold.action"},
        {10, "/member/query/queryCustomerFundSearch/list.action"},
        {20, "/member/account/customer/customerList.action"},
        {22, "/member/tradeManage/offerBrand/list.action"},
        {23, "/member/bankInterface/moneyInfo/list.jsp"},
        {30, "/member/report/customerFunds/customerFundsReportQuery.action"},
    };
    return paths;
}

Monitor::Monitor(const Sim& sim, const std::string& cookie, MonitorOptions options)
    : options_(std::move(options)) {
    const fs::path dir = dir_.path();
    writePrivateFile(dir / "cookie.txt", cookie + "\n");
    // Login, update, SMS and IP hosts all point at the simulator; options_.settings override or
    // add keys, the map writes them in sorted key order, and options_.sections is appended as raw
    // text after [config].
    std::map<std::string, std::string> keys = {
        {"loginurl", "http://" + sim.hostPort() + "/member/logon.jsp"},
        {"updateurl", "http://" + sim.hostPort() + "/update/up.inf"},
        {"smshost", sim.hostPort()},
        {"iphost", sim.hostPort()},
        {"phoneno", "13800138000"},
        {"setsms", "1111"},
    };
    for (const auto& [k, v] : options_.settings) keys[k] = v;
    std::ofstream ini(dir / "config.ini");
    ini << "[config]\n";
    for (const auto& [k, v] : keys) ini << k << "=" << v << "\n";
    ini << options_.sections;
    ini.close();

    // Both are stretched before use: with a factor of 2, a run of 6 s becomes 12 s and a 700 ms
    // time-out becomes 1400 ms.
    options_.runFor *= slowdown();
    options_.timeoutMs = static_cast<long>(options_.timeoutMs * slowdown());
    std::ostringstream runFor;
    runFor << options_.runFor;
    std::vector<std::string> argv = options_.program;
    // A relative program name is looked up in the binary folder.
    if (!fs::path(argv.front()).is_absolute()) argv.front() = bin(argv.front());
    argv.insert(argv.end(), {"--cookie-file", (dir / "cookie.txt").string(), "--config",
                             (dir / "config.ini").string(), "--snapshot",
                             (dir / "snap.json").string(), "--run-for", runFor.str()});
    if (!options_.journal.empty()) argv.insert(argv.end(), {"--journal", options_.journal});
    std::map<std::string, std::string> env = options_.env;
    env["VANTRELL_TEST_TIMEOUT_MS"] = std::to_string(options_.timeoutMs);
    // Qt's offscreen platform lets the monitor run without a display.
    env["QT_QPA_PLATFORM"] = "offscreen";
    child_ = std::make_unique<Child>(
        argv, env, options_.out.empty() ? dir / "out.txt" : options_.out, dir / "err.txt");
}

Exit Monitor::stop(int sig, std::chrono::milliseconds bound) {
    child_->signal(sig);
    // If the child outlives the bound, Child::wait kills it with SIGKILL.
    const Exit e = child_->wait(scaled(bound));
    expectNoSanitizerReport(options_.program.front(), err());
    return e;
}

Exit Monitor::wait(std::chrono::milliseconds bound) {
    const Exit e = child_->wait(
        std::chrono::milliseconds(static_cast<long>(options_.runFor * 1000)) + scaled(bound));
    expectNoSanitizerReport(options_.program.front(), err());
    return e;
}

bool Monitor::waitForLog(const std::string& text, std::chrono::milliseconds bound) const {
    // The output file is read again on each poll.
    return waitUntil([&] { return out().find(text) != std::string::npos; }, bound);
}

std::vector<std::string> Monitor::logLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

nlohmann::json Monitor::snapshot() const {
    const std::string text = readFile(dir_.path() / "snap.json");
    // An empty read gives an empty object; any other text must be complete JSON, or parse throws.
    if (text.empty()) return nlohmann::json::object();
    return nlohmann::json::parse(text);
}

Exit runMonitor(const std::vector<std::string>& args, const fs::path& dir,
                std::chrono::milliseconds bound) {
    // Runs vantrell-headless once with the inherited environment and only the given arguments.
    std::vector<std::string> argv = {bin("vantrell-headless")};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child(argv, {}, dir / "out.txt", dir / "err.txt");
    const Exit e = child.wait(scaled(bound));
    expectNoSanitizerReport("vantrell-headless", readFile(dir / "err.txt"));
    return e;
}

std::size_t countLines(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t n = 0;
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

double slowdown() {
    // Read once; unset, unparsable (strtod gives 0) or below 1 all give 1, so the factor only ever
    // stretches deadlines.
    static const double factor = [] {
        const char* v = std::getenv("VANTRELL_E2E_SLOWDOWN");
        const double f = v ? std::strtod(v, nullptr) : 1.0;
        return f >= 1.0 ? f : 1.0;
    }();
    return factor;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds bound) {
    // The product is truncated toward zero: 700 ms at a factor of 1.5 becomes 1050 ms.
    return std::chrono::milliseconds(static_cast<long long>(bound.count() * slowdown()));
}

}  // namespace vantrell::e2e
