#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/event_journal.h"

namespace vantrell::testing {

// The texts a recording double was given, in order, safe to add to from any thread; each is
// also written to the journal with the double's tag when there is one.
class Recorded {
  public:
    Recorded(Journal* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
    void add(const std::string& text);
    std::vector<std::string> all() const;
    void clear();
    // Waits up to 10 s for a text starting with prefix.
    bool waitFor(const std::string& prefix) const;

  private:
    Journal* journal_;
    std::string tag_;
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

}  // namespace vantrell::testing
