/*
 * Relays alarm calls to the registered sinks. Each call copies the sink list under the mutex and
 * calls the sinks outside it, so a sink may add or remove sinks without deadlock, and such a
 * change affects only later calls. raise and episodeEnded both give an unnumbered event an id from
 * the one atomic counter they share.
 */
#include "core/alerts/alarm_fanout.h"

#include <algorithm>
#include <exception>

namespace vantrell {

AlarmSink& AlarmSink::none() {
    struct NoSink : AlarmSink {
        void raise(const AlarmEvent&) override {}
    };
    // A function-local static, created on first use and shared by every caller.
    static NoSink sink;
    return sink;
}

void AlarmFanout::add(AlarmSink& sink) {
    std::lock_guard lock(mutex_);
    sinks_.push_back(&sink);
}

void AlarmFanout::remove(AlarmSink& sink) {
    std::lock_guard lock(mutex_);
    std::erase(sinks_, &sink);
}

std::vector<AlarmSink*> AlarmFanout::sinksCopy() const {
    std::lock_guard lock(mutex_);
    return sinks_;
}

void AlarmFanout::raise(const AlarmEvent& raised) {
    AlarmEvent event = raised;
    // An id the caller already set is kept; the counter starts at 0, so the first id given out is
    // 1.
    if (event.id == 0) event.id = ++lastId_;
    for (auto* sink : sinksCopy()) {
        try {
            sink->raise(event);
        } catch (const std::exception&) {
            // A sink reports its own failures; the alarm still reaches the others.
        }
    }
}

void AlarmFanout::conditionEnded(const std::string& kind) {
    for (auto* sink : sinksCopy()) {
        try {
            sink->conditionEnded(kind);
        } catch (const std::exception&) {
        }
    }
}

void AlarmFanout::episodeEnded(const AlarmEvent& ended) {
    AlarmEvent recovery = ended;
    if (recovery.id == 0) recovery.id = ++lastId_;
    for (auto* sink : sinksCopy()) {
        try {
            sink->episodeEnded(recovery);
        } catch (const std::exception&) {
        }
    }
}

}  // namespace vantrell
