#include "core/console/password_hash.h"

#include <stdexcept>

#include "core/console/sodium_start.h"

namespace vantrell {
namespace {

// The costs of a sign-in: two passes over 19 MiB, which keeps a desk's sign-ins quick and a
// guessing attack on a stolen table slow.
constexpr unsigned long long kPasses = 2;
constexpr std::size_t kMemoryBytes = std::size_t{19} * 1024 * 1024;

}  // namespace

std::string hashPassword(const std::string& password) {
    startSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), kPasses, kMemoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hash failed: out of memory");
    return out;
}

bool passwordMatches(const std::string& hash, const std::string& password) {
    startSodium();
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace vantrell
