/*
 * Builds a log line by prefixing the formatted time and "=>".
 */
#include "core/base/logger.h"

namespace vantrell {

std::string formatLogLine(const LocalDateTime& t, const std::string& logstr) {
    return formatDateTime(t) + "=>" + logstr;
}

}  // namespace vantrell
