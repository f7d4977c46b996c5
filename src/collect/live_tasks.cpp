/*
 * Holds the state that poll tasks share, guarded by one mutex: the back-office address, read when
 * building each request, and the set of online customer numbers that each answer's parsing sees.
 * The lock is held only to copy or swap these values, so building requests and parsing answers
 * both run outside it.
 */
#include "collect/live_tasks.h"

#include "collect/get_params.h"
#include "collect/getdata.h"
#include "shell/clock.h"

namespace vantrell {

void LiveTasks::setBackOffice(BackOffice bo) {
    std::lock_guard lock(mutex_);
    backOffice_ = std::move(bo);
}

BackOffice LiveTasks::backOffice() const {
    std::lock_guard lock(mutex_);
    return backOffice_;
}

// The set becomes a const shared snapshot before the lock is taken, so publishing only swaps a
// pointer, and a parse still holding the old snapshot keeps it alive.
void LiveTasks::publishOnline(std::unordered_set<std::string> customerNumbers) {
    auto snapshot =
        std::make_shared<const std::unordered_set<std::string>>(std::move(customerNumbers));
    std::lock_guard lock(mutex_);
    online_ = std::move(snapshot);
}

PollRequest LiveTasks::getParams(int index, const std::string& aid) {
    // One copy of the back office, so that scheme and host come from the same setting.
    const BackOffice bo = backOffice();
    TaskRequest r = vantrell::getParams(index, bo.scheme, bo.host, aid, Clock::instance().now());
    return {std::move(r.url), std::move(r.params)};
}

std::optional<PollResult> LiveTasks::getdata(int index, std::string_view con) {
    ParseContext ctx;
    {
        std::lock_guard lock(mutex_);
        ctx.online = online_;
    }
    ctx.dazijinedu = settings_.get("dazijinedu");
    auto parsed = vantrell::getdata(index, con, ctx);
    if (!parsed) return std::nullopt;
    // The record is moved out of the shared ParsedAnswer; keepAlive keeps the rest of that answer
    // alive with the result.
    auto keep = std::make_shared<ParsedAnswer>(std::move(*parsed));
    PollResult result;
    result.record = std::move(keep->record);
    result.keepAlive = std::move(keep);
    return result;
}

}  // namespace vantrell
