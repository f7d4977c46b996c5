#include "core/monitor/large_funds_captions.h"

#include <string>

#include "core/monitor/figures.h"

namespace vantrell {

// Builds both captions from the level text; setText marks each figure changed only when its text
// differs.
void showLargeFundsLevel(MonitorModel& model, std::string_view level) {
    const std::string text(level);
    model.setText(Figure::LargeFundsPeopleCaption, text + "万在线人:");
    model.setText(Figure::LargeFundsFundsCaption, text + "万在线金:");
}

}  // namespace vantrell
