#pragma once

#include <string>
#include <vector>

#include "core/base/logger.h"
#include "support/event_journal.h"
#include "support/recorded.h"

namespace vantrell::testing {

// Every line logged, in order, from any thread; also written to a journal as "log:<line>"
// when one is given.
class RecordingLogger : public Logger {
  public:
    explicit RecordingLogger(Journal* journal = nullptr) : lines_(journal, "log:") {}
    void log(const std::string& line) override { lines_.add(line); }
    std::vector<std::string> lines() const { return lines_.all(); }
    // Waits up to 10 s for a line starting with prefix.
    bool waitFor(const std::string& prefix) const { return lines_.waitFor(prefix); }

  private:
    Recorded lines_;
};

}  // namespace vantrell::testing
