#include "core/alerts/webhook_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/alerts/webhook_limit.h"

namespace vantrell {

namespace {

WebhookQueue::Limits usable(WebhookQueue::Limits limits) {
    limits.rateLimit = std::max<std::size_t>(limits.rateLimit, 1);
    limits.maxQueued = std::max<std::size_t>(limits.maxQueued, 2);
    return limits;
}

}  // namespace

WebhookQueue::WebhookQueue(WebhookConfig config, std::string station, Limits limits)
    : config_(std::move(config)), station_(std::move(station)), limits_(usable(limits)) {}

void WebhookQueue::forget(std::int64_t nowMs) {
    while (!sends_.empty() && nowMs - sends_.front() >= limits_.ratePeriodMs) sends_.pop_front();
}

void WebhookQueue::push(const AlarmEvent& event, std::int64_t nowMs) {
    forget(nowMs);
    const auto waiting = static_cast<std::size_t>(
        std::count_if(queue_.begin(), queue_.end(), [](const Queued& q) { return !q.started; }));
    const bool pastRate = sends_.size() + waiting >= limits_.rateLimit;
    if (pastRate && !queue_.empty() && queue_.back().pastRate && !queue_.back().started &&
        join(queue_.back(), event))
        return;
    queue_.push_back({WebhookMessage{{event}, station_}, pastRate});
    fold();
}

bool WebhookQueue::join(Queued& q, const AlarmEvent& event) {
    const std::size_t limit = webhookSizeLimit(config_.kind).bytes;
    auto& joined = q.message.events;
    // A backlog joins thousands of alarms: while a bound of the size says it fits, the message
    // is not rendered to measure it. A lone alarm's message changes its form when joined.
    const bool boundable = q.sizeBound > 0 && (joined.size() >= 2 || q.message.folded > 0);
    joined.push_back(event);
    if (boundable) {
        const std::size_t bound = q.sizeBound + webhookJoinGrowthBound(event);
        if (bound <= limit) {
            q.sizeBound = bound;
            return true;
        }
    }
    const std::size_t size = webhookCountedSize(config_, q.message);
    if (size <= limit) {
        q.sizeBound = size;
        return true;
    }
    joined.pop_back();
    return false;
}

void WebhookQueue::fold() {
    const std::size_t cap = limits_.maxQueued;
    if (queue_.size() <= cap) return;
    // A message already tried goes out as it was tried.
    const auto first = queue_.begin() + (queue_.front().started ? 1 : 0);
    const auto last = first + static_cast<std::ptrdiff_t>(queue_.size() - cap + 1);
    // The first of them takes the others' events: a backlog merged before grows in place
    // instead of being moved again at every fold.
    auto& merged = first->message;
    for (auto q = first + 1; q != last; ++q)
        std::move(q->message.events.begin(), q->message.events.end(),
                  std::back_inserter(merged.events));
    merged.folded = merged.events.size();
    first->pastRate = false;
    first->sizeBound = 0;
    queue_.erase(first + 1, last);
}

std::int64_t WebhookQueue::sendableAt(std::int64_t nowMs) {
    forget(nowMs);
    if (sends_.size() < limits_.rateLimit) return nowMs;
    return sends_[sends_.size() - limits_.rateLimit] + limits_.ratePeriodMs;
}

WebhookMessage WebhookQueue::startSend(std::int64_t nowMs) {
    sends_.push_back(nowMs);
    queue_.front().started = true;
    return queue_.front().message;
}

void WebhookQueue::popFront() { queue_.pop_front(); }

std::vector<WebhookMessage> WebhookQueue::takeAll() {
    std::vector<WebhookMessage> all;
    for (auto& q : queue_) all.push_back(std::move(q.message));
    queue_.clear();
    return all;
}

}  // namespace vantrell
