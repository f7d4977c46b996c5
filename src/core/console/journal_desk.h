#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/journal/journal_row.h"

namespace vantrell {

class JournalStore;

// What the console reads from the journal and does to it, on one connection of its own. Safe
// from any thread (one statement at a time). Throws JournalError when the database fails and
// std::invalid_argument for a day or an action the journal does not take.
class JournalDesk {
  public:
    JournalDesk(std::unique_ptr<JournalStore> store, std::string station);
    ~JournalDesk();

    // The alarms raised on the day ("yyyy-mm-dd"), newest first, in the state asked, each with
    // its actions in the order taken.
    nlohmann::json alarms(const std::string& day, AlarmState state);
    // Takes the action ("ack", "unack" or "note") on the rows as the signed-in `by`; returns how
    // many rows it changed.
    long long handle(const std::vector<long long>& ids, const std::string& action,
                     const std::string& outcome, const std::string& note, const std::string& by);
    // The day's samples, oldest first: "at" and the figures (null where none was taken).
    nlohmann::json samples(const std::string& day);

  private:
    std::mutex mutex_;
    std::unique_ptr<JournalStore> store_;
    const std::string station_;
};

// "unacknowledged", "acknowledged", "suspicious" or empty (any); throws std::invalid_argument
// for another text.
AlarmState parseAlarmState(const std::string& text);

}  // namespace vantrell
