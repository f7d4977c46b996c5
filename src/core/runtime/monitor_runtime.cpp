/*
 * Builds the collect engine around the task table and wires its callbacks. Each result updates the
 * quote-time watch, goes through the result handler, then calls afterResult_. Each poll reports to
 * both the poll health and the health alarms, and on-line results get their IP places before
 * handling. A start sets the engine running and hands over to MonitoringStart, whose failure
 * clears the flag and posts the caller's callback to the main queue. Shutdown aborts transfers
 * first, then stops the engine and cancels the starter.
 */
#include "core/runtime/monitor_runtime.h"

#include "core/base/clock.h"
#include "core/collect/cookie_text.h"
#include "core/health/health_options.h"
#include "core/monitor/processors/online.h"
#include "core/monitor/processors/processor_table.h"
#include "core/net/ip_places.h"
#include "core/settings/setting_keys.h"

namespace vantrell {

MonitorRuntime::MonitorRuntime(MonitorEnv env, MainThreadQueue& queue, Timeouts timeouts)
    : env_(env),
      queue_(queue),
      tasks_(env.settings),
      handler_(env.logger),
      health_(env.logger),
      healthAlarms_(env_, readHealthOptions(env.settings, env.logger)) {
    engine_ = std::make_unique<CollectEngine>(
        tasks_, queue_,
        [this](int, TaskResult result) {
            if (const auto* quote = std::get_if<QuoteResult>(&result))
                healthAlarms_.watch().onQuoteTime(quote->time, Clock::instance().steadyMs());
            handler_.handle(std::move(result));
            if (afterResult_) afterResult_();
        },
        timeouts);
    engine_->setPollObserver([this](int index, const std::string& error) {
        const std::int64_t now = Clock::instance().steadyMs();
        health_.onPoll(index, error, now);
        healthAlarms_.watch().onPoll(index, error, now);
    });
    // Runs on the worker before the result is handled, so the lookups do not hold the main loop.
    engine_->setResultPreparer([this](int, TaskResult& result) {
        if (auto* online = std::get_if<OnlineResult>(&result)) lookUpOnlinePlaces(*online);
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
        // Clearing the flag makes renewSession do nothing until a retry sets it again; the
        // callback is posted so that it runs on the main thread.
        engine_->setRunning(false);
        if (f) queue_.post(f);
    });
}

void MonitorRuntime::renewSession(const std::string& cookie) {
    if (!engine_->running()) return;
    starter_->renew(tasks_.backOffice(), cookie);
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
    // The starter is cancelled after the engine's bounded wait, whether or not every worker ended.
    if (starter_) starter_->cancel();
    return ended;
}

void MonitorRuntime::lookUpOnlinePlaces(OnlineResult& online) {
    const auto listed = tasks_.publishedOnline();
    const auto addresses =
        onlineAddressesToLookUp(online, *listed, env_.settings.get(setting::kExemptIp));
    // At most kLookupsInFlight lookups run at once; closing_ is passed along so the close can end
    // them.
    online.places = lookUpPlaces(env_.ip, addresses, kLookupsInFlight, &closing_);
}

void MonitorRuntime::registerProcessors() {
    vantrell::registerProcessors(handler_, env_, [this](std::unordered_set<std::string> numbers) {
        tasks_.publishOnline(std::move(numbers));
    });
}

}  // namespace vantrell
