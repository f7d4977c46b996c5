#pragma once

#include <cstdint>

namespace vantrell {

// The bar arithmetic of `ProgressFrame`: a whole percentage of `max` - `min`, shown as a
// width of the track.
class ProgressBar {
  public:
    static constexpr int kTrackWidth = 543;  // width of `Image1`

    std::int32_t max() const { return fmax; }
    void setMax(std::int32_t v) { fmax = v; }
    std::int32_t min() const { return fmin; }
    void setMin(std::int32_t v) { fmin = v; }
    // The last percentage.
    std::int32_t position() const { return fposition; }
    // `fproc` = (max - min) / 100, `fposition` = v / `fproc` (whole divisions). With a span
    // below 100 the step is 0: the bar stays empty rather than dividing by zero.
    void setPosition(std::int32_t v);
    // The download's end: `position` = `max`; with a step of 0 the bar shows full.
    void finish();
    // Width of `Image2`: `fposition` * (track width / 100), truncated.
    int width() const;

  private:
    std::int32_t fmax = 0;
    std::int32_t fmin = 0;
    std::int32_t fposition = 0;
    std::int32_t fproc = 0;
};

}  // namespace vantrell
