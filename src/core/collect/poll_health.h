#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/base/logger.h"
#include "core/base/text_codec.h"

namespace vantrell {

// The error text of a poll whose answer was the back office's login page.
inline constexpr std::string_view kLoginPageError = "login page";

// Why a poll's raw answer cannot be a page of its task, empty when it can: a binary answer (a
// NUL byte, or a declared image, audio, video, archive or octet-stream type). Other odd bytes
// are no reason: the decoder replaces invalid sequences and the parsers skip control bytes.
std::string answerFault(std::string_view body, std::string_view contentType);

// Watches the outcome of every poll so that failures are not silent: one log line when a
// task starts failing, one when it answers again, one when the session has expired; and the
// time of the last answer of the one-second tasks, to show when figures are getting old.
class PollHealth {
  public:
    explicit PollHealth(Logger& logger) : logger_(logger) {}

    // Any thread, after every poll: error is empty for an answered poll.
    void onPoll(int index, const std::string& error, std::int64_t nowMs);
    // The time (as passed to onPoll) of the last answered poll of a task that counts toward
    // freshness (the one-second tasks); empty before the first answer.
    std::optional<std::int64_t> lastAnswerMs() const;
    // True from a poll that got the login page until every task that got it answers again.
    bool sessionExpired() const;

    static std::string taskName(int index);

  private:
    Logger& logger_;
    mutable std::mutex mutex_;
    std::map<int, bool> failing_;
    // Tasks whose last poll got the login page; the line is written when the first one joins.
    std::set<int> expired_;
    std::optional<std::int64_t> lastAnswer_;
};

}  // namespace vantrell
