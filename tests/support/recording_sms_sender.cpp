/*
 * Records the text before running the hook or throwing, so even a failed send shows up in sent().
 */
#include "support/recording_sms_sender.h"

#include <stdexcept>

namespace vantrell::testing {

bool RecordingSmsSender::send(const std::string& text) {
    sent_.add(text);
    if (whileSending) whileSending();
    if (throws) throw std::runtime_error("gateway down");
    return !fails;
}

}  // namespace vantrell::testing
