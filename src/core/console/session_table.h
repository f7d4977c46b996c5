#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/console/console_role.h"

namespace vantrell {

// A signed-in console user, as a request's session cookie finds it.
struct ConsoleSession {
    std::string user;
    ConsoleRole role = ConsoleRole::Viewer;
    std::string csrf;  // the token every change must carry in X-CSRF-Token
};

// The console's sessions: each a random 256-bit token (the cookie) with a CSRF token of its
// own, ended by sign-out or after idleMs without a request. Only hashes of the tokens are
// kept as keys, so a lookup's time tells nothing of a token. Safe from any thread; times are
// steady milliseconds.
class SessionTable {
  public:
    static constexpr std::int64_t kDefaultIdleMs = 12LL * 60 * 60 * 1000;

    explicit SessionTable(std::int64_t idleMs = kDefaultIdleMs) : idleMs_(idleMs) {}

    struct Opened {
        std::string token;  // for the cookie
        std::string csrf;
    };
    Opened open(const std::string& user, ConsoleRole role, std::int64_t nowMs);
    // The session of token, its idle time restarted; empty when unknown, ended or idle too
    // long (then it is ended).
    std::optional<ConsoleSession> find(const std::string& token, std::int64_t nowMs);
    void close(const std::string& token);
    // Ends every session of the user (removed, or a new password).
    void closeUser(const std::string& user);
    std::size_t size() const;

  private:
    struct Entry {
        ConsoleSession session;
        std::int64_t lastMs = 0;
    };
    void dropIdle(std::int64_t nowMs);  // under mutex_

    const std::int64_t idleMs_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> sessions_;  // by the token's hash
};

// A new random token: 32 bytes from the system's source, as 64 hex digits.
std::string randomToken();

// Compares two secrets in a time that does not depend on where they differ.
bool sameSecret(const std::string& a, const std::string& b);

}  // namespace vantrell
