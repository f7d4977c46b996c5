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

std::string MonitoringStart::aid() const {
    std::lock_guard lock(mutex_);
    return aid_;
}

void MonitoringStart::start(BackOffice backOffice, std::string cookie,
                            std::function<void()> onFailed) {
    join();
    cancelled_.store(false);
    thread_ = std::thread([this, bo = std::move(backOffice), c = std::move(cookie),
                           f = std::move(onFailed)] { run(bo, c, f); });
}

void MonitoringStart::run(const BackOffice& backOffice, const std::string& cookie,
                          const std::function<void()>& onFailed) {
    std::string answer;
    try {
        HttpRequest req;
        req.url = backOffice.scheme + "://" + backOffice.host + "/member/common/surface/index.jsp";
        req.headers = {"Connection: Close", "Cookie: " + cookie};
        // The surface page is a back-office page: the workers' bounds apply.
        req.timeouts = timeouts_.withTotalAtMost(CollectEngine::kMaxPageTime);
        req.maxBodyBytes = engine_.maxPageBytes();
        req.abort = &cancelled_;
        answer = decodeAnswer(httpRequest(req).body, AnswerEncoding::Gb18030);
    } catch (const std::exception& e) {
        if (!engine_.running()) return;
        logger_.log(std::string("启动失败:无法打开后台首页(") + e.what() + ")");
        if (onFailed) onFailed();
        return;
    }
    std::string aid;
    {
        std::lock_guard lock(mutex_);
        if (!answer.empty()) aid_ = std::string(getSubstr(answer, "var AUsessionId='", "'"));
        aid = aid_;
    }
    if (!answer.empty()) logger_.log("aid=" + aid);
    for (const TaskInfo& t : kTaskCatalogue) {
        if (!engine_.running()) return;
        engine_.startWorker(aid, cookie, taskIndex(t.task), t.answerEncoding, t.pause);
    }
}

}  // namespace vantrell
