#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "core/monitor/monitor_model.h"

namespace vantrell {

// What the headless mode has done lately, besides the model: the last sounds started (file
// names without folder), SMS texts sent and log lines written, kKept of each, so that a monitor
// running for months holds and writes a snapshot of bounded size.
struct ActivityRecord {
    static constexpr std::size_t kKept = 2000;
    std::deque<std::string> sounds;
    std::deque<std::string> sms;
    std::deque<std::string> log;
    void addSound(std::string file);
    void addSms(std::string text);
    void addLogLine(std::string line);
};

// One JSON object: "labels" (name -> text), "lists" (name -> rows of [caption, sub-items...]),
// "sounds", "sms", "log", and "stale": true while the figures are not live (the session has
// expired).
std::string snapshotJson(const MonitorModel& model, const ActivityRecord& activity,
                         bool stale = false);

// Writes the snapshot file atomically at most once a second: a result handled within a second of
// the last write is written by a later tick, and flush() writes what is pending at exit.
class SnapshotWriter {
  public:
    using Write = std::function<void()>;
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    explicit SnapshotWriter(Write write, Now now = std::chrono::steady_clock::now)
        : write_(std::move(write)), now_(std::move(now)) {}

    // A result was handled: write now, or at the first tick a second after the last write.
    void changed();
    // Called often by the main loop.
    void tick();
    // Writes whatever is pending (and always at least once).
    void flush();

  private:
    void writeNow();
    Write write_;
    Now now_;
    bool pending_ = false;
    bool written_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace vantrell
