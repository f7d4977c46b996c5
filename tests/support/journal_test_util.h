#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/alerts/alarm_event.h"
#include "core/base/logger.h"

namespace vantrell::testing {

// Log lines kept for inspection; safe from any thread.
class LinesLogger : public Logger {
  public:
    void log(const std::string& line) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Waits up to 10 s for a line starting with prefix.
    bool waitFor(const std::string& prefix) const {
        for (int i = 0; i < 1000; ++i) {
            for (const auto& l : lines())
                if (l.starts_with(prefix)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Every alarm event received, in order.
class RecordingAlarmSink : public AlarmSink {
  public:
    void raise(const AlarmEvent& e) override { events.push_back(e); }
    void conditionEnded(const std::string& kind) override { ended.push_back(kind); }
    std::vector<AlarmEvent> events;
    std::vector<std::string> ended;
};

// A file's bytes, or nothing for a file that is not there.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

inline AlarmEvent alarmAt(const std::string& at, const std::string& kind,
                          const std::string& text = "t", bool repeating = false) {
    AlarmEvent e;
    e.at = at;
    e.kind = kind;
    e.text = text;
    e.smsResult = "off";
    e.repeating = repeating;
    return e;
}

}  // namespace vantrell::testing
