/*
 * Converts a raw position into a whole percentage of the range, and that percentage into a pixel
 * width.
 */
#include "core/updater/progress_bar.h"

namespace vantrell {

void ProgressBar::setPosition(std::int32_t v) {
    // The span is computed in 64 bits because max minus min can exceed int32.
    step_ = static_cast<std::int32_t>((static_cast<std::int64_t>(max_) - min_) / 100);
    position_ = step_ == 0 ? 0 : v / step_;
}

void ProgressBar::finish() {
    setPosition(max_);
    if (step_ == 0) position_ = 100;
}

int ProgressBar::width() const {
    return static_cast<int>(position_ * (static_cast<double>(kTrackWidth) / 100.0));
}

}  // namespace vantrell
