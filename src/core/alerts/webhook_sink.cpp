/*
 * Delivers alarm events to group-chat robots over HTTP. raise() filters each event and, under
 * mutex_, pushes it into the WebhookQueue of each enabled webhook that takes its kind, then wakes
 * the single worker thread. run() picks a channel with due(), sends its front message through
 * sendWebhookMessage with the lock released, and passes the fault to settle(), which pops, retries
 * or drops the message and chooses the log line and outcome. Logging and outcome callbacks run
 * without mutex_; after close() aborts, run() drains every queue as not sent.
 */
#include "core/alerts/webhook_sink.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "core/base/clock.h"
#include "core/base/logger.h"
#include "core/net/http_fault.h"

namespace vantrell {
namespace {

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    // An empty pattern would be found at every position and the loop would never end.
    if (what.empty()) return text;
    // The search resumes past the inserted text, so a replacement containing the pattern is not
    // replaced again.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The reason without anything that would let a reader post to the robot: the secret, the
// address, its query values and its last path segment (the token of wecom, feishu).
std::string scrub(std::string reason, const WebhookConfig& c) {
    std::vector<std::string> hidden{c.secret, c.url};
    const auto query = c.url.find('?');
    const std::string path = c.url.substr(0, query);
    // With no '/' in the path, rfind gives npos and npos + 1 wraps to 0, so the whole path is
    // hidden.
    hidden.push_back(path.substr(path.rfind('/') + 1));
    if (query != std::string::npos) {
        std::size_t start = query + 1;
        while (start < c.url.size()) {
            auto end = c.url.find('&', start);
            if (end == std::string::npos) end = c.url.size();
            const auto eq = c.url.find('=', start);
            // A query item without '=' hides nothing; for "key=K&x=V" both K and V are hidden.
            if (eq != std::string::npos && eq < end)
                hidden.push_back(c.url.substr(eq + 1, end - eq - 1));
            start = end + 1;
        }
    }
    // Longest first, so the whole address is replaced before its token or query values; replaced
    // first, those would split the address and leave its other parts in the reason.
    std::sort(hidden.begin(), hidden.end(),
              [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (const auto& h : hidden)
        if (h.size() >= 4) reason = replaceAll(reason, h, "***");
    return reason;
}

// A robot's failures as the log and the journal word them.
const HttpFaultWords kRobotFaults{.connect = "连接失败 ",
                                  .connectDetail = true,
                                  .timeout = "应答超时",
                                  .status = "HTTP ",
                                  .aborted = "发送中止",
                                  .tooLarge = "应答过长",
                                  .other = {}};

std::string name(const WebhookConfig& c) { return webhookSection(c.number); }

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// The longest wait before the clock is read again: a clock that is moved on (a test's) is
// seen that soon.
constexpr std::chrono::milliseconds kClockLook{100};

std::int64_t steadyNowMs() { return Clock::instance().steadyMs(); }

}  // namespace

std::string sendWebhookMessage(const WebhookConfig& config, const WebhookMessage& message,
                               Timeouts timeouts, const std::atomic<bool>* abort) {
    std::string fault;
    try {
        const WebhookPost post = webhookPost(config, message, Clock::instance().unixMs());
        HttpRequest request;
        request.method = "POST";
        request.url = post.url;
        request.body = post.body;
        request.contentType = "application/json; charset=utf-8";
        request.timeouts = timeouts;
        request.abort = abort;
        request.maxBodyBytes = kWebhookMaxAnswerBytes;
        // A robot's address answers the POST itself. A redirect would turn it into a GET whose
        // 200 looks like delivery, or carry the alarm to whatever host it names: any 3xx is a
        // failure named by its status.
        request.followRedirects = false;
        const HttpResponse response = httpRequest(request);
        // A 2xx status still goes to webhookAnswerFault with the body, whose result is the fault;
        // any other status, 3xx included, fails by its number.
        if (response.status < 200 || response.status >= 300)
            fault = "HTTP " + std::to_string(response.status);
        else
            fault = webhookAnswerFault(config.kind, response.body);
    } catch (const HttpError& e) {
        fault = describe(e, kRobotFaults);
    } catch (const std::exception& e) {
        fault = e.what();
    }
    // Every branch's fault passes through scrub, so logs and outcomes get it with the pieces scrub
    // hides.
    return scrub(fault, config);
}

WebhookSink::WebhookSink(const std::vector<WebhookConfig>& webhooks, Logger& logger,
                         Options options)
    : logger_(logger), options_(std::move(options)) {
    // Only webhooks that are on get a channel. channels_ is not resized after this, so the Channel
    // pointer run() holds stays valid while the lock is released; the thread starts once channels_
    // is complete.
    for (const auto& w : webhooks)
        if (w.on) channels_.push_back({w, WebhookQueue(w, options_.station, options_.queue)});
    startThread([this] { run(); });
}

WebhookSink::~WebhookSink() { close(); }

void WebhookSink::raise(const AlarmEvent& event) {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        // The kind is recorded before the silenced check, so a silenced repeating alarm still
        // opens the episode and keeps later ones of its kind away until conditionEnded.
        if (event.repeating && !openEpisodes_.insert(event.kind).second) return;
        // A silenced alarm goes to no group chat; its episode stays quiet to its end.
        if (event.silencedBy != 0) return;
        const std::int64_t now = steadyNowMs();
        for (auto& channel : channels_)
            if (channel.config.sends(event.kind)) channel.queue.push(event, now);
    }
    wake_.notify_one();
}

void WebhookSink::episodeEnded(const AlarmEvent& recovery) {
    AlarmEvent message = recovery;
    message.episode.clear();
    // Goes through raise's checks like any alarm: dropped after close or when silenced, queued
    // only at webhooks whose kinds take it.
    raise(message);
}

void WebhookSink::conditionEnded(const std::string& kind) {
    std::lock_guard lock(mutex_);
    // The next repeating alarm of this kind opens a new episode and is sent again.
    openEpisodes_.erase(kind);
}

WebhookSink::Channel* WebhookSink::due(std::int64_t nowMs, std::int64_t& wakeMs) {
    wakeMs = kNever;
    for (auto& channel : channels_) {
        if (channel.queue.empty()) continue;
        // A pending retry holds the channel back even when the rate allows a send: with sendableAt
        // at now+3000 and nextTryMs at now+5000, it is due at now+5000.
        const std::int64_t at = std::max(channel.queue.sendableAt(nowMs), channel.nextTryMs);
        // Channels are scanned in config order, so an earlier due channel goes first each round.
        if (at <= nowMs) return &channel;
        wakeMs = std::min(wakeMs, at);
    }
    return nullptr;
}

void WebhookSink::run() {
    const Timeouts timeouts = options_.timeouts.withTotalAtMost(options_.sendLimit);
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const std::int64_t now = steadyNowMs();
        std::int64_t wake = kNever;
        Channel* channel = due(now, wake);
        if (!channel) {
            idle_.notify_all();
            if (wake == kNever)
                wake_.wait(lock);
            else
                wake_.wait_for(lock, std::min(std::chrono::milliseconds(wake - now), kClockLook));
            continue;
        }
        const WebhookConfig config = channel->config;
        // Config and message are copied so the send runs without mutex_ while raise keeps pushing.
        const WebhookMessage message = channel->queue.startSend(now);
        sending_ = true;
        lock.unlock();
        const std::string fault = sendWebhookMessage(config, message, timeouts, &abort_);
        lock.lock();
        sending_ = false;
        // A send that succeeded after stop is still settled; the loop then ends at the while test.
        if (stop_ && !fault.empty()) break;  // aborted by close: the message stays queued
        const Settled settled = settle(*channel, fault, steadyNowMs());
        if (!settled.line.empty() || !settled.outcome.empty()) {
            lock.unlock();
            if (!settled.line.empty()) logger_.log(settled.line);
            tell(message, settled.outcome);
            lock.lock();
        }
    }
    // Leftover messages are drained under the lock, then logged and told once it is released, one
    // log line per event.
    std::vector<std::string> unsent;
    std::vector<std::pair<WebhookMessage, std::string>> untold;
    for (auto& channel : channels_) {
        for (auto& message : channel.queue.takeAll()) {
            for (const auto& e : message.events)
                unsent.push_back("群通知未发送:" + name(channel.config) + " " + e.at + " " +
                                 e.text);
            untold.emplace_back(std::move(message), name(channel.config) + ": not sent");
        }
    }
    idle_.notify_all();
    lock.unlock();
    for (const auto& line : unsent) logger_.log(line);
    for (const auto& [message, outcome] : untold) tell(message, outcome);
}

WebhookSink::Settled WebhookSink::settle(Channel& channel, const std::string& fault,
                                         std::int64_t nowMs) {
    Settled settled;
    if (fault.empty()) {
        channel.queue.popFront();
        channel.tries = 0;
        settled.outcome = name(channel.config) + ": sent";
        // The recovery line is written only when the last settled message had been dropped.
        if (std::exchange(channel.failing, false))
            settled.line = "群通知已恢复:" + name(channel.config);
        return settled;
    }
    // With the default delays of 1 s, 5 s and 30 s a message gets four tries: each of the first
    // three failures schedules the next, the fourth drops it. Meanwhile it stays at the front and
    // later messages wait behind it.
    if (channel.tries < options_.retryDelays.size()) {
        channel.nextTryMs = nowMs + options_.retryDelays[channel.tries++].count();
        return settled;
    }
    channel.queue.popFront();
    channel.tries = 0;
    settled.outcome = name(channel.config) + ": failed: " + fault;
    // Only the first dropped message of an outage is logged; later drops give just their outcome.
    if (!std::exchange(channel.failing, true))
        settled.line = "群通知发送失败:" + name(channel.config) + " " + fault;
    return settled;
}

void WebhookSink::tell(const WebhookMessage& message, const std::string& outcome) const {
    if (!options_.onOutcome || outcome.empty()) return;
    // One call per event, so a merged message reports each alarm it carries.
    for (const auto& e : message.events) options_.onOutcome(e.id, outcome);
}

void WebhookSink::close() {
    requestStop();
    // abort_ is the abort flag of every send, so the send in flight can end early before
    // joinThread waits for the thread.
    abort_ = true;
    joinThread();
}

bool WebhookSink::waitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, timeout, [&] {
        // A channel waiting out a retry or its rate still has a queued message, so it counts as
        // busy too.
        if (sending_) return false;
        return std::all_of(channels_.begin(), channels_.end(),
                           [](const Channel& c) { return c.queue.empty(); });
    });
}

std::unique_ptr<WebhookSink> startWebhooks(const SettingsStore& settings, Logger& logger,
                                           Timeouts timeouts, std::string station,
                                           OutcomeHandler onOutcome) {
    std::vector<std::string> skipped;
    std::vector<WebhookConfig> webhooks = readWebhooks(settings, &skipped);
    for (const auto& s : skipped) logger.log("群通知设置无效:" + s);
    if (std::none_of(webhooks.begin(), webhooks.end(), [](const auto& w) { return w.on; }))
        return nullptr;
    WebhookSink::Options options;
    options.station = std::move(station);
    options.onOutcome = std::move(onOutcome);
    // One thread serves every webhook: a robot that does not answer holds the others up for
    // at most this long per try (and the sink's sendLimit in all).
    constexpr std::chrono::milliseconds kLongest = std::chrono::seconds(10);
    // Each timeout is capped at 10 s; the total per try stays at the Options default sendLimit.
    options.timeouts = {std::min(timeouts.connect, kLongest), std::min(timeouts.idle, kLongest)};
    return std::make_unique<WebhookSink>(std::move(webhooks), logger, options);
}

}  // namespace vantrell
