/*
 * Throttles download notifications into ProgressView changes. start() sets the steady tick, and
 * workBegin resets the speed baseline and the bar maximum. work() refreshes the texts, speed and
 * bar width only once kRefreshMs has passed on the steady clock, and workEnd finishes the bar.
 * Speed uses wall-clock milliseconds between refreshes, so lastCount_ and lastTime_ always move
 * together.
 */
#include "core/updater/progress_meter.h"

#include "core/base/clock.h"
#include "core/updater/size_text.h"

namespace vantrell {

std::int64_t ProgressMeter::nowMs() {
    const LocalDateTime t = Clock::instance().now();
    // Whole Unix seconds times 1000 plus the millisecond field give wall-clock milliseconds, e.g.
    // 5 s and 250 ms give 5250.
    return unixSecondsAsUtc(t) * 1000 + t.millisecond;
}

void ProgressMeter::start() { lastTick_ = Clock::instance().steadyMs(); }

ProgressView ProgressMeter::workBegin(std::int64_t total) {
    lastCount_ = 0;
    lastTime_ = nowMs();
    bar_.setMax(static_cast<std::int32_t>(total));  // its low 32 bits
    ProgressView v;
    v.total = "文件共:" + formatSize(static_cast<std::int32_t>(total));
    return v;
}

std::optional<ProgressView> ProgressMeter::work(std::int64_t count) {
    const std::int64_t tick = Clock::instance().steadyMs();
    const std::int64_t d = tick - lastTick_;
    if (d != 0 && d < kRefreshMs) return std::nullopt;  // also a tick that went backwards
    ProgressView v;
    v.downloaded = "已下载:" + formatSize(static_cast<std::int32_t>(count));
    const std::int64_t now = nowMs();
    std::int64_t e = now - lastTime_;
    // A zero interval counts as 1 ms so the division never divides by zero. formatSpeed then
    // receives bytes per millisecond as its kb/s figure, e.g. 8000 bytes over 800 ms gives
    // 10.00kb/s.
    if (e == 0) e = 1;
    v.speed = formatSpeed(static_cast<double>(count - lastCount_) / static_cast<double>(e));
    lastCount_ = count;
    lastTime_ = now;
    bar_.setPosition(static_cast<std::int32_t>(count));
    v.barWidth = bar_.width();
    lastTick_ = tick;
    return v;
}

ProgressView ProgressMeter::workEnd() {
    bar_.finish();
    ProgressView v;
    v.barWidth = bar_.width();
    return v;
}

}  // namespace vantrell
