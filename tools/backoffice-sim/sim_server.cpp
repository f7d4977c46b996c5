/*
 * Runs the simulated back office as an httplib server. Each request goes through handle: /sim/
 * paths go to control, while every other request is recorded, may be spoiled by a stored fault, is
 * answered by route and is encoded by send. The pool's threads share sessions, faults, the request
 * log and the stop flag under mutex_. wake_ wakes both the churn thread and answers held by a hang
 * fault. start must come before any answer, and stop, which the destructor also runs, ends the
 * listener and the churn thread and may be called more than once.
 */
#include "sim_server.h"

#include <csignal>
#include <random>
#include <stdexcept>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include "core/base/text_codec.h"
#include "pages.h"

namespace vantrell::sim {
namespace {

const std::string kSurfacePath = "/member/common/surface/index.jsp";
const std::string kJson = "application/json;charset=UTF-8";
const std::string kGbHtml = "text/html;charset=GBK";

// Maps each page path to the task number that taskPage switches on. A path outside this map never
// reaches taskPage, where at() would throw.
const std::map<std::string, int>& taskPaths() {
    static const std::map<std::string, int> paths = {
        {"/member/monitor/useronline!data.action", 0},
        {"/member/monitor/customerhold!sum.action", 1},
        {"/member/monitor/membertoucun!sum.action", 5},
        {"/member/monitor/customerhold!hold.action", 6},
        {"/member/query/queryCustomerFundSearch/list.action", 10},
        {"/member/account/customer/customerList.action", 20},
        {"/member/tradeManage/offerBrand/list.action", 22},
        {"/member/bankInterface/moneyInfo/list.jsp", 23},
        {"/member/report/customerFunds/customerFundsReportQuery.action", 30}};
    return paths;
}

// Handlers run on pool threads, so the shared engine is guarded by its own mutex. sizeof counts
// the closing zero of the alphabet, hence the minus one, giving indices 0..61.
std::string randomToken(std::size_t length) {
    static const char kAlphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::lock_guard lock(mutex);
    std::string r;
    for (std::size_t i = 0; i < length; ++i) r += kAlphabet[engine() % (sizeof kAlphabet - 1)];
    return r;
}

// Splits the Cookie header at semicolons, skips leading spaces and matches the whole "name="
// prefix. For "a=1; JSESSIONID=xyz" and the name JSESSIONID it returns "xyz", while
// "JSESSIONIDX=1" does not match. A missing cookie gives "".
std::string cookieValue(const std::string& header, const std::string& name) {
    std::size_t pos = 0;
    while (pos < header.size()) {
        std::size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string part = header.substr(pos, end - pos);
        const auto first = part.find_first_not_of(' ');
        part = first == std::string::npos ? "" : part.substr(first);
        if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
        pos = end + 1;
    }
    return {};
}

// The query is returned undecoded, exactly as it stood in the request target.
std::string rawQuery(const httplib::Request& req) {
    const auto q = req.target.find('?');
    return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

// Closes the connection a request came in on, without an answer: the peer sees the
// connection end before any byte of a response.
void dropConnection(const httplib::Request& req) {
    // Finds the socket by trying every descriptor from 3 up to the open-file limit, capped at
    // 65536. It keeps the IPv4 socket whose peer port and local port equal the request's, shuts it
    // down in both directions and stops there. If getrlimit fails, the zeroed limit makes the loop
    // run zero times and nothing is closed.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const int maxFd = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536));
    for (int fd = 3; fd < maxFd; ++fd) {
        sockaddr_storage peer{}, local{};
        socklen_t pl = sizeof peer, ll = sizeof local;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0) continue;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0) continue;
        if (peer.ss_family != AF_INET || local.ss_family != AF_INET) continue;
        const auto* p = reinterpret_cast<const sockaddr_in*>(&peer);
        const auto* l = reinterpret_cast<const sockaddr_in*>(&local);
        if (ntohs(p->sin_port) == req.remote_port && ntohs(l->sin_port) == req.local_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

// gb is set so that send turns the UTF-8 login page into GB18030, matching the GBK content type.
SimAnswer loginPageAnswer(const std::string& error = {}) {
    SimAnswer a;
    a.body = renderLoginPage(error);
    a.contentType = kGbHtml;
    a.gb = true;
    return a;
}

SimAnswer notFound() {
    SimAnswer a;
    a.status = 404;
    a.body = "<html><body><h1>HTTP Status 404</h1></body></html>";
    a.contentType = "text/html;charset=UTF-8";
    return a;
}

}  // namespace

// Members are built in declaration order, with options_ and clock_ before model_. So this lambda
// can read the options and freeze the clock before the model is constructed on it.
SimServer::SimServer(ServerOptions options)
    : options_(std::move(options)),
      model_(
          [this] {
              if (options_.frozenAt) clock_.freezeAt(*options_.frozenAt);
              return ModelOptions{options_.seed, options_.customers, options_.onlineShare,
                                  options_.positionShare};
          }(),
          clock_),
      updates_(options_.updateVersion, options_.updateProgram, options_.updateDir,
               options_.updateKey) {}

SimServer::~SimServer() { stop(); }

void SimServer::nameThisThread() {
#ifdef __linux__
    // A simulator running inside a test process: its threads can be told from the monitor's.
    pthread_setname_np(pthread_self(), kThreadName);
#endif
}

std::string SimServer::baseUrl() const {
    return "http://" + options_.host + ":" + std::to_string(port_);
}

int SimServer::start() {
    // Writing to a socket the peer has closed, as after the close and truncate faults, would
    // otherwise raise SIGPIPE and end the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    server_ = std::make_unique<httplib::Server>();
    // Every answer held by a hang fault occupies one of these 32 workers until it ends.
    server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        // The thread_local initialiser runs once per pool thread, so each worker is named on its
        // first request only.
        static thread_local const bool named = (nameThisThread(), true);
        (void)named;
        handle(req, res);
    };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Delete(".*", handler);
    server_->set_keep_alive_max_count(100);
    // With port 0 httplib picks a free port and returns it. Otherwise bind_to_port's success
    // becomes the asked port or -1, and any value that is not positive is a failed bind.
    port_ = options_.port == 0
                ? server_->bind_to_any_port(options_.host)
                : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port_ <= 0) throw std::runtime_error("cannot listen on " + options_.host);
    // Binding happened above on this thread, so the port is known and returned while the listener
    // thread starts accepting.
    listenThread_ = std::thread([this] {
        nameThisThread();
        server_->listen_after_bind();
    });
    if (options_.churn != Churn::Off)
        churnThread_ = std::thread([this] {
            nameThisThread();
            churnLoop();
        });
    return port_;
}

void SimServer::stop() {
    {
        std::lock_guard lock(mutex_);
        // The flag under the mutex makes a second call, such as the destructor's after an explicit
        // stop, return at once.
        if (stopping_) return;
        stopping_ = true;
    }
    // Notifying before joining wakes the churn loop and any hanging answer, which both check
    // stopping_, so the joins below do not wait out a tick or a hang.
    wake_.notify_all();
    if (server_) server_->stop();
    if (listenThread_.joinable()) listenThread_.join();
    if (churnThread_.joinable()) churnThread_.join();
}

void SimServer::churnLoop() {
    // The fast pace steps ten times a second, the normal one once a second.
    const auto tick = std::chrono::milliseconds(options_.churn == Churn::Fast ? 100 : 1000);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, tick);
        if (stopping_) break;
        if (clock_.frozen()) continue;
        // The mutex is released during the step so that handlers needing mutex_ are not held up by
        // the model's work.
        lock.unlock();
        model_.churnStep();
        lock.lock();
    }
}

void SimServer::handle(const httplib::Request& req, httplib::Response& res) {
    // Control requests skip recording and faults, so inspecting or changing faults is never
    // spoiled by a fault.
    if (req.path.rfind("/sim/", 0) == 0) {
        control(req, res);
        return;
    }
    record(req);
    FormParams params(rawQuery(req));
    // Query fields come first and POST body fields are added after them, so getAll sees both.
    if (req.method == "POST") params.add(req.body);

    std::string mode;
    if (const auto fault = takeFault(req.path)) {
        mode = fault->mode;
        if (mode == "close") {
            dropConnection(req);
            // The socket was already shut down above, so the client sees the connection end with
            // no bytes of this status.
            res.status = 500;
            return;
        }
        if (mode == "hang") {
            std::unique_lock lock(mutex_);
            // The epoch taken here lets a change to the faults end the hang early. The wait
            // returns when stop begins, when faultEpoch_ moves on, or after hangSeconds; the
            // normal answer is then sent.
            const auto epoch = faultEpoch_;
            wake_.wait_for(lock, std::chrono::seconds(fault->hangSeconds),
                           [&] { return stopping_ || faultEpoch_ != epoch; });
            // During stop the response is left as it stands rather than built.
            if (stopping_) return;
            mode.clear();
        }
        if (mode == "500") {
            res.status = 500;
            res.set_content(
                "<html><body><h1>HTTP Status 500 - Internal Server Error</h1>"
                "<p>java.lang.NullPointerException</p></body></html>",
                "text/html;charset=UTF-8");
            return;
        }
        if (mode == "garbage") {
            // The length 20 is given because the literal holds a zero byte, and the constructor
            // from a plain C string would stop at it.
            res.set_content(std::string("\x1f\x8b\x08\x00garbage\xff\xfe{\"pageInfo\":", 20) +
                                "<td style=\x01\x02 not a page",
                            "text/html;charset=GBK");
            return;
        }
    }
    // The modes login, wrongenc and truncate, and any other mode, reach here. login swaps in the
    // login page, and send handles the other two.
    send(mode == "login" ? loginPageAnswer() : route(req, params), mode, res);
}

void SimServer::send(const SimAnswer& a, const std::string& mode, httplib::Response& res) {
    // wrongenc flips the encoding choice, so a GB page goes out as UTF-8 bytes under its GBK
    // content type, and the other way round.
    const bool gb = mode == "wrongenc" ? !a.gb : a.gb;
    std::string bytes = gb ? utf8ToGb18030(a.body) : a.body;
    res.status = a.status;
    for (const auto& [name, value] : a.headers) res.set_header(name, value);
    if (mode == "truncate") {
        // Announce the whole length, send half, then close.
        const std::size_t half = bytes.size() / 2;
        // The announced length is the full size, but the provider writes only the first half and
        // returns false, which ends the body. A 1000-byte page announces 1000 and sends 500.
        res.set_content_provider(
            bytes.size(), a.contentType,
            [bytes, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset < half) sink.write(bytes.data() + offset, half - offset);
                return false;
            });
        return;
    }
    res.set_content(bytes, a.contentType);
}

SimAnswer SimServer::route(const httplib::Request& req, const FormParams& params) {
    const std::string& path = req.path;
    // Checks run in order, so fixed paths are matched before the prefix checks on /update/ and
    // /robot/.
    if (path == "/") {
        SimAnswer a;
        a.status = 302;
        a.headers.emplace_back("Location", "/member/logon.jsp");
        return a;
    }
    if (path == "/member/logon.jsp" || path == "/member/logon.action") {
        return req.method == "POST" ? login(req, params) : loginPageAnswer();
    }
    if (path == "/member/logout.action") {
        std::lock_guard lock(mutex_);
        // Logout erases whatever session the cookie names and answers with the login page even
        // when there was none.
        sessions_.erase(cookieValue(req.get_header_value("Cookie"), "JSESSIONID"));
        return loginPageAnswer();
    }
    if (path == kSurfacePath) {
        const auto session = sessionOf(req);
        if (!session) return loginPageAnswer();
        SimAnswer a;
        a.body = renderSurfacePage(session->aid, session->user);
        a.contentType = kGbHtml;
        a.gb = true;
        return a;
    }
    if (taskPaths().count(path)) {
        // Every page checks the session's cookie and its id in the request, as the real back
        // office does; anything else gets the login page, as after an expired session.
        const auto session = sessionOf(req);
        if (!session) return loginPageAnswer();
        // Each AUsessionId value must equal the session's aid. A request without one, or with one
        // differing copy among several, gets the login page.
        const auto ids = params.getAll("AUsessionId");
        if (ids.empty()) return loginPageAnswer();
        for (const auto& id : ids) {
            if (id != session->aid) return loginPageAnswer();
        }
        return taskPage(path, params);
    }
    if (path == "/api.php") return ipLocationAnswer(FormParams(rawQuery(req)));
    if (path == "/sdkproxy/sendsms.action") return smsAnswer(FormParams(rawQuery(req)));
    if (path.rfind("/update/", 0) == 0) return updateAnswer(path);
    // A GET under /robot/ falls through to 404.
    if (path.rfind("/robot/", 0) == 0 && req.method == "POST")
        return robotAnswer(path.substr(std::string("/robot/").size()), req);
    if (path == "/calendar" || path == "/calendar/" || path == "/calendar/index.html") {
        SimAnswer a;
        a.body = renderCalendar(clock_.now());
        a.contentType = "text/html;charset=UTF-8";
        return a;
    }
    return notFound();
}

SimAnswer SimServer::login(const httplib::Request& req, const FormParams& params) {
    (void)req;
    // Wrong credentials answer 200 with the login page carrying an error message, not a redirect.
    if (params.get("username") != options_.user || params.get("password") != options_.password) {
        return loginPageAnswer("用户名或密码错误");
    }
    // Task pages must carry the aid as AUsessionId. The DWRSESSIONID cookie below is random and is
    // never stored or checked.
    Session session{randomToken(20), options_.user};
    const std::string jsession = randomToken(32);
    {
        std::lock_guard lock(mutex_);
        sessions_[jsession] = session;
    }
    SimAnswer a;
    a.status = 302;
    a.body.clear();
    a.headers.emplace_back("Set-Cookie", "JSESSIONID=" + jsession + "; Path=/; HttpOnly");
    a.headers.emplace_back("Set-Cookie", "DWRSESSIONID=" + randomToken(27) + "; Path=/");
    a.headers.emplace_back("Location", kSurfacePath);
    return a;
}

// The session is copied out under the lock so that the caller can use it without holding mutex_.
// An empty or unknown cookie gives nullopt.
std::optional<SimServer::Session> SimServer::sessionOf(const httplib::Request& req) const {
    const std::string id = cookieValue(req.get_header_value("Cookie"), "JSESSIONID");
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(id);
    if (id.empty() || it == sessions_.end()) return std::nullopt;
    return it->second;
}

// This is larger than the 20000 customers the options allow, so with whole pages a customer list
// is never cut.
constexpr int kWholePage = 1000000;

SimAnswer SimServer::taskPage(const std::string& path, const FormParams& params) {
    // snapshot returns a copy, so the rendering below works on a fixed state without the model's
    // lock.
    const SimState s = model_.snapshot();
    const LocalDateTime now = clock_.now();
    const std::string today = formatDate(now);
    SimAnswer a;
    a.contentType = kGbHtml;
    a.gb = true;
    // With whole pages the lists of customers and positions hold every row, whatever the
    // request asks for: the back office of a large member unit configured so.
    const auto rows = [&](int asked) { return options_.wholePages ? kWholePage : asked; };
    // ec_rd wins over ec_crd, which wins over the fallback. With ec_crd=50 alone the page holds 50
    // rows; with ec_rd=30 as well it holds 30; with whole pages it holds kWholePage.
    const auto ecRows = [&](int fallback) {
        return rows(params.getInt("ec_rd", params.getInt("ec_crd", fallback)));
    };
    switch (taskPaths().at(path)) {
        case 0:
            a.body = renderOnline(s, rows(params.getInt("pagesize", 20)));
            break;
        case 1:
            a.body = renderSummary(s);
            break;
        case 5:
            // The exposure and transfer pages take their page size as asked, even with whole
            // pages.
            a.body = renderExposure(s, params.getInt("pagesize", 20));
            break;
        case 6:
            a.body = renderPositions(s, rows(params.getInt("pagesize", 20)));
            break;
        case 10:
            a.body = renderFunds(s, ecRows(15));
            break;
        case 20:
            a.body = renderAccounts(s, ecRows(15));
            break;
        case 22:
            a.body = renderQuote(s, ecRows(15));
            break;
        case 23:
            a.body = renderTransfers(s, params.get("s_time", today), params.get("e_time", today),
                                     params.getInt("pageSize", 15));
            break;
        case 30:
            a.body = renderReport(
                s, params.get("gnnt_primary.clearDate[>=][date]", formatMonth(now) + "-01"),
                params.get("gnnt_primary.clearDate[<=][date]", today), today, ecRows(15));
            break;
    }
    // Monitor pages (tasks 0, 1, 5 and 6) are sent as UTF-8 JSON, so gb is cleared too.
    if (path.find("/member/monitor/") == 0) {
        a.contentType = kJson;
        a.gb = false;
    }
    return a;
}

void SimServer::record(const httplib::Request& req) {
    // The sequence number is filled in later under the lock. The body goes through sanitizeUtf8
    // because nlohmann::json refuses to serialise text that is not valid UTF-8.
    nlohmann::json r = {{"seq", 0},
                        {"time", formatDateTime(clock_.now())},
                        {"method", req.method},
                        {"path", req.path},
                        {"query", rawQuery(req)},
                        {"body", sanitizeUtf8(req.body)},
                        {"cookie", req.get_header_value("Cookie")},
                        {"contentType", req.get_header_value("Content-Type")}};
    std::lock_guard lock(mutex_);
    // Numbering under the lock keeps seq in the order of the log. Only the latest 2000 requests
    // are kept.
    r["seq"] = ++requestSeq_;
    requests_.push_back(std::move(r));
    while (requests_.size() > 2000) requests_.pop_front();
}

std::optional<SimServer::Fault> SimServer::takeFault(const std::string& path) {
    std::lock_guard lock(mutex_);
    // A fault for the exact path takes precedence over the "*" fault for all paths.
    for (const std::string& key : {path, std::string("*")}) {
        auto it = faults_.find(key);
        if (it == faults_.end()) continue;
        Fault f = it->second;
        // The copy is taken before counting down, so the last spoiled answer still gets the fault.
        // With remaining 2, two answers are spoiled and the entry is then erased; -1 never counts
        // down.
        if (it->second.remaining > 0 && --it->second.remaining == 0) faults_.erase(it);
        return f;
    }
    return std::nullopt;
}

}  // namespace vantrell::sim
