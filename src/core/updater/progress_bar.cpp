#include "core/updater/progress_bar.h"

namespace vantrell {

void ProgressBar::setPosition(std::int32_t v) {
    fproc = static_cast<std::int32_t>((static_cast<std::int64_t>(fmax) - fmin) / 100);
    fposition = fproc == 0 ? 0 : v / fproc;
}

void ProgressBar::finish() {
    setPosition(fmax);
    if (fproc == 0) fposition = 100;
}

int ProgressBar::width() const {
    return static_cast<int>(fposition * (static_cast<double>(kTrackWidth) / 100.0));
}

}  // namespace vantrell
