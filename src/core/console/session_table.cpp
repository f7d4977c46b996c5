/*
 * Issues, finds and ends console sessions. open() makes a cookie token and a CSRF token with
 * randomToken, drops idle sessions, and stores the session under the hex of the cookie token's
 * crypto_generichash digest. find() and close() hash the token the same way, so the raw token is
 * never a map key. Idle sessions end lazily: one at a time in find(), and all at once in open().
 */
#include "core/console/session_table.h"

#include <array>

#include "core/console/sodium_start.h"

namespace vantrell {
namespace {

std::string hex(const unsigned char* bytes, std::size_t size) {
    // sodium_bin2hex writes a terminating NUL, so one extra byte is reserved and popped
    // afterwards; 32 bytes give 64 hex digits.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

std::string tokenKey(const std::string& token) {
    std::array<unsigned char, crypto_generichash_BYTES> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    return hex(digest.data(), digest.size());
}

}  // namespace

std::string randomToken() {
    startSodium();
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return hex(bytes.data(), bytes.size());
}

bool sameSecret(const std::string& a, const std::string& b) {
    startSodium();
    if (a.size() != b.size()) return false;
    // Different sizes return false at once. Equal sizes are compared in constant time, and two
    // empty strings match without calling sodium_memcmp.
    return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

SessionTable::Opened SessionTable::open(const std::string& user, ConsoleRole role,
                                        std::int64_t nowMs) {
    Opened o{randomToken(), randomToken()};
    std::lock_guard lock(mutex_);
    // A session that is never looked up again is only removed by this sweep.
    dropIdle(nowMs);
    sessions_[tokenKey(o.token)] = Entry{ConsoleSession{user, role, o.csrf}, nowMs};
    return o;
}

std::optional<ConsoleSession> SessionTable::find(const std::string& token, std::int64_t nowMs) {
    // An empty token, meaning no cookie, never matches and is not hashed.
    if (token.empty()) return std::nullopt;
    const std::string key = tokenKey(token);
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(key);
    if (it == sessions_.end()) return std::nullopt;
    // For example, with idleMs at 12 h and lastMs at 0, a find at exactly 12 h ends the session
    // (>=), while one at 11 h 59 m renews lastMs.
    if (nowMs - it->second.lastMs >= idleMs_) {
        sessions_.erase(it);
        return std::nullopt;
    }
    it->second.lastMs = nowMs;
    return it->second.session;
}

void SessionTable::close(const std::string& token) {
    const std::string key = tokenKey(token);
    std::lock_guard lock(mutex_);
    sessions_.erase(key);
}

void SessionTable::closeUser(const std::string& user) {
    std::lock_guard lock(mutex_);
    // A user may hold several sessions, one per sign-in, so the whole map is scanned.
    std::erase_if(sessions_, [&](const auto& s) { return s.second.session.user == user; });
}

std::size_t SessionTable::size() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

void SessionTable::dropIdle(std::int64_t nowMs) {
    std::erase_if(sessions_, [&](const auto& s) { return nowMs - s.second.lastMs >= idleMs_; });
}

}  // namespace vantrell
