#include "core/monitor/large_funds_captions.h"

#include <string>

#include "core/monitor/control_names.h"

namespace vantrell {

void showLargeFundsLevel(MonitorModel& model, std::string_view level) {
    const std::string text(level);
    model.setText(control::kLargeFundsPeopleCaption, text + "万在线人:");
    model.setText(control::kLargeFundsFundsCaption, text + "万在线金:");
}

}  // namespace vantrell
