#include "core/runtime/monitor_runtime.h"

#include "core/base/clock.h"
#include "core/collect/cookie_text.h"
#include "core/collect/task_catalogue.h"
#include "core/monitor/processors/processors.h"

namespace vantrell {

MonitorRuntime::MonitorRuntime(MonitorEnv env, MainThreadQueue& queue, Timeouts timeouts)
    : env_(env), queue_(queue), tasks_(env.settings), handler_(env.logger), health_(env.logger) {
    engine_ = std::make_unique<CollectEngine>(
        tasks_, queue_,
        [this](int index, std::unique_ptr<PollRecord> record) {
            handler_.handle(index, std::move(record));
            if (afterResult_) afterResult_();
        },
        timeouts);
    engine_->setPollObserver([this](int index, const std::string& error) {
        health_.onPoll(index, error, Clock::instance().steadyMs());
    });
    starter_ = std::make_unique<MonitoringStart>(*engine_, env_.logger, timeouts);
    registerProcessors();
}

MonitorRuntime::~MonitorRuntime() {
    if (!shutdown(std::chrono::seconds(5))) {
        // A worker still runs: keep what it may touch alive until the process ends.
        (void)engine_.release();
        (void)starter_.release();
    }
}

void MonitorRuntime::setLoginUrl(const std::string& loginUrl) {
    tasks_.setBackOffice(backOfficeFromLoginUrl(loginUrl));
}

bool MonitorRuntime::hasSession(const std::string& cookie) { return holdsSession(cookie); }

void MonitorRuntime::start(const std::string& cookie, std::function<void()> onStartFailed) {
    env_.logger.log(maskCookie(cookie));
    retryStart(cookie, std::move(onStartFailed));
}

void MonitorRuntime::retryStart(const std::string& cookie, std::function<void()> onStartFailed) {
    engine_->setRunning(true);
    starter_->start(tasks_.backOffice(), cookie, [this, f = std::move(onStartFailed)] {
        engine_->setRunning(false);
        if (f) queue_.post(f);
    });
}

void MonitorRuntime::abortTransfers() {
    closing_.store(true);
    env_.sms.abortTransfers();
    env_.ip.abortTransfers();
}

bool MonitorRuntime::shutdown(std::chrono::milliseconds bound) {
    abortTransfers();
    if (!engine_) return true;
    const bool ended = engine_->shutdown(bound);
    if (starter_) starter_->cancel();
    return ended;
}

void MonitorRuntime::registerProcessors() {
    auto& env = env_;
    auto on = [this](Task task, ResultHandler::Processor fn) {
        handler_.on(taskIndex(task), std::move(fn));
    };
    on(Task::Online, [this, &env](PollRecord& r) {
        processOnline(env, *r.jsonarr,
                      [this](auto numbers) { tasks_.publishOnline(std::move(numbers)); });
    });
    on(Task::PositionSummary, [&env](PollRecord& r) { processPositionSummary(env, *r.jsonarr); });
    on(Task::MemberExposure, [&env](PollRecord& r) { showExposure(env, r.arrdata); });
    on(Task::PositionDetails, [&env](PollRecord& r) { processPositionDetails(env, *r.jsonarr); });
    on(Task::CustomerFunds, [&env](PollRecord& r) { processCustomerFunds(env, r); });
    on(Task::Accounts, [&env](PollRecord& r) { processAccounts(env, r.arrdata); });
    on(Task::Quote, [&env](PollRecord& r) { showQuote(env, r.arrdata); });
    on(Task::Transfers, [&env](PollRecord& r) { processTransfers(env, r); });
    on(Task::MonthlyFunds, [&env](PollRecord& r) { processMonthHistory(env, r.arrdata); });
}

}  // namespace vantrell
