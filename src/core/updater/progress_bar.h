#pragma once

#include <cstdint>

namespace vantrell {

// The bar arithmetic of `ProgressFrame`: a whole percentage of `max` - `min`, shown as a
// width of the track.
class ProgressBar {
  public:
    static constexpr int kTrackWidth = 543;  // width of `Image1`

    std::int32_t max() const { return max_; }
    void setMax(std::int32_t v) { max_ = v; }
    std::int32_t min() const { return min_; }
    void setMin(std::int32_t v) { min_ = v; }
    // The last percentage.
    std::int32_t position() const { return position_; }
    // `step_` = (max - min) / 100, `position_` = v / `step_` (whole divisions). With a span
    // below 100 the step is 0: the bar stays empty rather than dividing by zero.
    void setPosition(std::int32_t v);
    // The download's end: `position` = `max`; with a step of 0 the bar shows full.
    void finish();
    // Width of `Image2`: `position_` * (track width / 100), truncated.
    int width() const;

  private:
    std::int32_t max_ = 0;
    std::int32_t min_ = 0;
    std::int32_t position_ = 0;
    std::int32_t step_ = 0;
};

}  // namespace vantrell
