#include "core/collect/poll_worker.h"

#include <exception>
#include <stdexcept>

#include "core/base/text_codec.h"
#include "core/collect/collect_engine.h"
#include "core/collect/poll_health.h"
#include "core/net/http_client.h"

namespace vantrell {
namespace {

std::string joinAndTrim(const std::vector<std::string>& lines) {
    std::string body;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) body += '&';
        body += lines[i];
    }
    const auto b = body.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = body.find_last_not_of(" \t\r\n");
    return body.substr(b, e - b + 1);
}

}  // namespace

PollWorker::PollWorker(CollectEngine& engine, std::string _aid, std::string _cookie,
                       std::int32_t _index, std::int32_t _zfj, std::int32_t _flushtime)
    : aid(std::move(_aid)),
      cookie(std::move(_cookie)),
      index(_index),
      zfj(_zfj),
      flushtime(_flushtime),
      engine_(engine) {
    thread_ = std::thread([this] { Execute(); });
}

PollWorker::~PollWorker() { join(); }

void PollWorker::join() {
    if (thread_.joinable()) thread_.join();
}

void PollWorker::Execute() {
    ++engine_.active_;
    while (engine_.running()) {
        getHqHttp();
        engine_.pause(flushtime);
    }
    --engine_.active_;
}

bool PollWorker::getHqHttp() {
    std::lock_guard requestLock(engine_.requestLock_);
    if (!engine_.running()) return false;
    std::unique_ptr<PollRecord> record;
    std::string error;
    bool delivered = false;
    try {
        const PollRequest pr = engine_.tasks_.buildTaskRequest(index, aid);
        HttpRequest req;
        req.method = "POST";
        req.url = pr.url;
        req.body = joinAndTrim(pr.params);
        req.contentType = "application/x-www-form-urlencoded";
        req.headers = {"Connection: Close", "Cookie: " + cookie};
        req.connectTimeoutMs = engine_.options_.connectTimeoutMs;
        req.readTimeoutMs = engine_.options_.readTimeoutMs;
        req.totalTimeoutMs = engine_.options_.totalTimeoutMs;
        req.maxBodyBytes = engine_.options_.maxPageBytes;
        req.followRedirects = true;
        req.abort = &engine_.abort_;
        const HttpResponse resp = httpRequest(req);
        const std::string con = decodeAnswer(resp.body, zfj);
        // A login page is not data: parsing it would show empty lists and zero figures.
        if (looksLikeLoginPage(con)) throw std::runtime_error(std::string(kLoginPageError));
        // Binary bytes or a wrong encoding would show garbled figures as if they were live.
        if (const std::string why = answerFault(resp.body, zfj); !why.empty())
            throw std::runtime_error(why);
        auto result = engine_.tasks_.parseAnswer(index, con);
        if (result) {
            record = std::move(result->record);
            // The main thread takes the record over when it runs the hand-off; a hand-off
            // refused at close leaves it here, to be disposed of with this poll.
            delivered = engine_.queue_.runSync(
                [this, &record] { engine_.handler_(index, std::move(record)); });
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
