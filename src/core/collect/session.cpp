/*
 * Derives the back-office scheme, host and login path from a login address, and runs session start
 * and renewal on a background thread. Both fetch the surface page with the cookie and read the
 * session id after a fixed marker. Start then hands the session to the engine and starts each
 * catalogue worker, while renewal swaps the session of the running workers. cancel sets the flag
 * passed as the request's abort, then joins.
 */
#include "core/collect/session.h"

#include <exception>

#include "core/base/text_codec.h"
#include "core/base/text_ops.h"
#include "core/collect/login_page.h"
#include "core/collect/task_catalogue.h"
#include "core/net/http_client.h"

namespace vantrell {

BackOffice backOfficeFromLoginUrl(std::string_view loginUrl) {
    BackOffice bo;
    std::size_t skip = 7;
    if (loginUrl.substr(0, 8) == "https://") {
        bo.scheme = "https";
        skip = 8;
    }
    if (loginUrl.size() <= skip) return bo;
    const std::string_view rest = loginUrl.substr(skip);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return bo;
    bo.host = std::string(rest.substr(0, slash));
    bo.loginPath = std::string(urlPath(loginUrl));
    return bo;
}

namespace {
// Where the surface page names the session id.
constexpr const char* kAidStart = "var AUsessionId='";
}  // namespace

MonitoringStart::MonitoringStart(CollectEngine& engine, Logger& logger, Timeouts timeouts)
    : engine_(engine), logger_(logger), timeouts_(timeouts) {}

MonitoringStart::~MonitoringStart() { join(); }

void MonitoringStart::join() {
    if (thread_.joinable()) thread_.join();
}

void MonitoringStart::cancel() {
    cancelled_.store(true);
    join();
}

// The lock is needed because the start and renewal threads write aid_ while callers read it.
std::string MonitoringStart::aid() const {
    std::lock_guard lock(mutex_);
    return aid_;
}

void MonitoringStart::start(BackOffice backOffice, std::string cookie,
                            std::function<void()> onFailed) {
    // Joining first is required, because assigning over a joinable std::thread calls
    // std::terminate. The flag is cleared after the join, so an earlier cancel does not abort this
    // request.
    join();
    cancelled_.store(false);
    thread_ = std::thread([this, bo = std::move(backOffice), c = std::move(cookie),
                           f = std::move(onFailed)] { run(bo, c, f); });
}

std::string MonitoringStart::fetchSurfacePage(const BackOffice& backOffice,
                                              const std::string& cookie) {
    HttpRequest req;
    req.url = backOffice.scheme + "://" + backOffice.host + "/member/common/surface/index.jsp";
    req.headers = {"Connection: Close", "Cookie: " + cookie};
    // The surface page is a back-office page: the workers' bounds apply.
    req.timeouts = timeouts_.withTotalAtMost(CollectEngine::kMaxPageTime);
    req.maxBodyBytes = engine_.maxPageBytes();
    req.abort = &cancelled_;
    return decodeAnswer(httpRequest(req).body, AnswerEncoding::Gb18030);
}

void MonitoringStart::run(const BackOffice& backOffice, const std::string& cookie,
                          const std::function<void()>& onFailed) {
    std::string answer;
    try {
        answer = fetchSurfacePage(backOffice, cookie);
    } catch (const std::exception& e) {
        // A failure after the engine has stopped running is neither logged nor reported through
        // onFailed.
        if (!engine_.running()) return;
        logger_.log(std::string("启动失败:无法打开后台首页(") + e.what() + ")");
        if (onFailed) onFailed();
        return;
    }
    std::string aid;
    {
        std::lock_guard lock(mutex_);
        // An empty answer keeps the previous session id, which still goes to setSession, and skips
        // the aid log line.
        if (!answer.empty()) aid_ = std::string(getSubstr(answer, kAidStart, "'"));
        aid = aid_;
    }
    if (!answer.empty()) logger_.log("aid=" + aid);
    engine_.setSession({aid, cookie});
    for (const TaskInfo& t : kTaskCatalogue) {
        // Running is checked before each worker, so a close during start keeps the remaining
        // workers from being started.
        if (!engine_.running()) return;
        engine_.startWorker(taskIndex(t.task), t.answerEncoding, t.pause);
    }
}

void MonitoringStart::renew(BackOffice backOffice, std::string cookie) {
    join();
    cancelled_.store(false);
    thread_ = std::thread(
        [this, bo = std::move(backOffice), c = std::move(cookie)] { runRenewal(bo, c); });
}

void MonitoringStart::runRenewal(const BackOffice& backOffice, const std::string& cookie) {
    std::string answer;
    try {
        answer = fetchSurfacePage(backOffice, cookie);
    } catch (const std::exception& e) {
        if (engine_.running())
            logger_.log(std::string("会话更新失败:无法打开后台首页(") + e.what() + "),沿用原会话");
        return;
    }
    // Without a session id the page is not the signed-in surface (the login page, most often).
    if (answer.find(kAidStart) == std::string::npos) {
        logger_.log("会话更新失败:后台首页没有会话号(新会话可能已失效),沿用原会话");
        return;
    }
    const std::string aid(getSubstr(answer, kAidStart, "'"));
    {
        std::lock_guard lock(mutex_);
        aid_ = aid;
    }
    engine_.renewSession({aid, cookie});
    logger_.log("aid=" + aid);
    logger_.log("会话已更新");
}

}  // namespace vantrell
