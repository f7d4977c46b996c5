/*
 * Holds the active silences under one mutex. silencing reads the clock before locking, then lets
 * silencingId pick the matching silence whose window covers that moment.
 */
#include "core/silence/silence_book.h"

#include <utility>

#include "core/base/clock.h"
#include "core/silence/silence_match.h"

namespace vantrell {

long long SilenceBook::silencing(const AlarmEvent& alarm) const {
    const LocalDateTime now = Clock::instance().now();
    std::lock_guard lock(mutex_);
    return silencingId(rows_, alarm, now);
}

void SilenceBook::replace(std::vector<SilenceRow> active) {
    std::lock_guard lock(mutex_);
    rows_ = std::move(active);
}

void SilenceBook::change(const SilenceRow& silence, bool ended) {
    std::lock_guard lock(mutex_);
    // Removing by id first keeps at most one row per id: a changed silence replaces its old row,
    // and an ended one is simply gone.
    std::erase_if(rows_, [&](const SilenceRow& r) { return r.id == silence.id; });
    if (!ended) rows_.push_back(silence);
}

std::vector<SilenceRow> SilenceBook::active() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

}  // namespace vantrell
