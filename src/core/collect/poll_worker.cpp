#include "core/collect/poll_worker.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "core/base/text_codec.h"
#include "core/collect/collect_engine.h"
#include "core/collect/login_page.h"
#include "core/collect/poll_health.h"
#include "core/collect/task_requests.h"
#include "core/net/http_client.h"

namespace vantrell {
namespace {

// Takes the request lock back however the work done without it ends.
struct RelockOnExit {
    std::unique_lock<std::mutex>& lock;
    ~RelockOnExit() { lock.lock(); }
};

}  // namespace

PollWorker::PollWorker(CollectEngine& engine, int index, AnswerEncoding answerEncoding,
                       std::chrono::milliseconds pause)
    : index(index), answerEncoding(answerEncoding), pause(pause), engine_(engine) {
    thread_ = std::thread([this] { run(); });
}

PollWorker::~PollWorker() { join(); }

void PollWorker::join() {
    if (thread_.joinable()) thread_.join();
}

void PollWorker::run() {
    ++engine_.active_;
    while (engine_.running()) {
        // A renewal after this point ends the pause: the poll may have had the old session.
        const std::uint64_t renewals = engine_.renewals();
        pollOnce();
        engine_.pause(pause, renewals);
    }
    --engine_.active_;
}

bool PollWorker::pollOnce() {
    std::unique_lock requestLock(engine_.requestLock_);
    if (!engine_.running()) return false;
    std::string error;
    bool delivered = false;
    try {
        const BackOfficeSession session = engine_.session();
        const TaskRequest request = engine_.tasks_.buildTaskRequest(index, session.aid);
        HttpRequest req;
        req.method = "POST";
        req.url = request.url;
        req.body = joinParams(request.params);
        req.contentType = "application/x-www-form-urlencoded";
        req.headers = {"Connection: Close", "Cookie: " + session.cookie};
        req.timeouts = engine_.timeouts_;
        req.maxBodyBytes = engine_.maxPageBytes_;
        req.followRedirects = true;
        req.abort = &engine_.abort_;
        HttpResponse resp = httpRequest(req);
        // A large GB18030 page its task reads as bytes is not decoded whole: its text would be
        // held beside its bytes.
        const bool asBytes = answerEncoding == AnswerEncoding::Gb18030 &&
                             engine_.tasks_.parsesGb18030(index, resp.body);
        std::string page;
        if (!asBytes) page = decodeAnswer(resp.body, answerEncoding);
        // A login page is not data: parsing it would show empty lists and zero figures.
        if (isLoginAnswer(index, asBytes ? std::string_view(resp.body) : page, resp.url,
                          request.loginPath))
            throw std::runtime_error(std::string(kLoginPageError));
        // A binary answer would show garbled figures as if they were live.
        if (const std::string why = answerFault(resp.body, resp.contentType); !why.empty())
            throw std::runtime_error(why);
        std::optional<TaskResult> result;
        if (asBytes) {
            result = engine_.tasks_.parseGb18030Answer(index, resp.body);
        } else {
            // The answer's bytes are done with: a large page is not held twice while it is
            // parsed.
            std::string().swap(resp.body);
            result = engine_.tasks_.parseAnswer(index, page);
        }
        std::string().swap(resp.body);
        if (result && engine_.preparer_) {
            requestLock.unlock();
            const RelockOnExit relock{requestLock};
            engine_.preparer_(index, *result);
        }
        if (result) {
            // The main thread takes the result over when it runs the hand-off; a hand-off
            // refused at close leaves it here, to be disposed of with this poll.
            delivered = engine_.queue_.runSync(
                [this, &result] { engine_.handler_(index, std::move(*result)); });
        }
    } catch (const std::exception& e) {
        error = e.what();
        if (error.empty()) error = "error";
    } catch (...) {
        error = "unknown error";
    }
    if (engine_.observer_ && engine_.running()) engine_.observer_(index, error);
    return delivered;
}

}  // namespace vantrell
