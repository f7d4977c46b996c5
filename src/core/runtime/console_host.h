#pragma once

#include <memory>
#include <string>

#include "core/journal/journal_start.h"

namespace vantrell {

class ConsoleServer;
class JournalDesk;
class JournalUsers;
class Logger;
class SettingsStore;

// The desk console of a monitor, as [console] asks: started when constructed, with its users
// in the journal, or not started, with the log line that says why. Serves the snapshot last
// published. Main thread only, except that the console answers on threads of its own.
class ConsoleHost {
  public:
    ConsoleHost(const SettingsStore& settings, const JournalChoice& journal, Logger& logger);
    ~ConsoleHost();
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;

    bool serving() const { return server_ != nullptr; }
    void publishSnapshot(std::string json);

  private:
    std::unique_ptr<JournalUsers> users_;
    std::unique_ptr<JournalDesk> desk_;
    std::unique_ptr<ConsoleServer> server_;
};

// True when [console] asks for a console (listen set), whether or not it can start.
bool consoleAsked(const SettingsStore& settings);

}  // namespace vantrell
