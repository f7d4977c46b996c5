#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/console/console_user.h"
#include "core/console/session_table.h"

namespace vantrell {

struct ConsoleServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    // Both set: HTTPS only, with this certificate chain and key (PEM files).
    std::string certFile;
    std::string keyFile;
    std::int64_t idleMs = SessionTable::kDefaultIdleMs;
};

// The desk console's HTTP server: signs users in and answers the JSON API. Every request but
// the sign-in needs a session cookie (401 without one); every change also needs the session's
// X-CSRF-Token (403) and a role with the right (403). Runs on threads of its own.
class JournalDesk;

// How many requests the console serves at once; each open page's event stream holds one.
inline constexpr std::size_t kConsoleThreads = 96;

class ConsoleServer {
  public:
    struct Sources {
        ConsoleUserDirectory& users;
        JournalDesk* desk = nullptr;  // the alarms and samples; none without a journal
    };

    ConsoleServer(Sources sources, ConsoleServerOptions options);
    ~ConsoleServer();
    ConsoleServer(const ConsoleServer&) = delete;
    ConsoleServer& operator=(const ConsoleServer&) = delete;

    // Listens and serves; returns the port. Throws std::runtime_error when the address cannot
    // be bound or the certificate and key cannot be read.
    int start();
    void stop();
    // The snapshot object (JSON text) that /api/snapshot answers from now on; the event
    // streams send it.
    void publishSnapshot(std::string json);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The session token the request's Cookie header carries; empty when none.
std::string consoleSessionToken(const std::string& cookieHeader);

}  // namespace vantrell
