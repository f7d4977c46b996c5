#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/updater/progress_bar.h"

namespace vantrell {

// What the progress panel shows after a notification; unset texts keep their caption.
struct ProgressView {
    std::optional<std::string> downloaded;  // "已下载:…" (`Label1`)
    std::optional<std::string> total;       // "文件共:…" (`Label2`)
    std::optional<std::string> speed;       // "下载速度:…" (`Label3`)
    std::optional<int> barWidth;            // the filled bar (`Image2`)
};

// Turns the download's notifications (work begin, work, work end) into panel changes, at
// most about every 800 ms. Time comes from Clock::instance(). Called from one thread.
class ProgressMeter {
  public:
    static constexpr std::int64_t kRefreshMs = 800;

    // At the window's first showing: the refresh tick starts now.
    void start();
    // Total t (0 when unknown).
    ProgressView workBegin(std::int64_t total);
    // Count c so far; nothing when the last refresh is less than 800 ms old.
    std::optional<ProgressView> work(std::int64_t count);
    ProgressView workEnd();

    const ProgressBar& bar() const { return bar_; }

  private:
    static std::int64_t nowMs();

    ProgressBar bar_;
    std::int64_t lastTick_ = 0;
    std::int64_t lastCount_ = 0;
    std::int64_t lastTime_ = 0;  // wall-clock ms of the last refresh
};

}  // namespace vantrell
