#pragma once

#include <string>

#include "core/base/clock.h"

namespace vantrell {

// The log page's one writer. Implementations are safe to call from any thread.
class Logger {
  public:
    virtual ~Logger() = default;
    virtual void log(const std::string& logstr) = 0;
};

// "yyyy-mm-dd hh:nn:ss" + "=>" + text
std::string formatLogLine(const LocalDateTime& t, const std::string& logstr);

}  // namespace vantrell
