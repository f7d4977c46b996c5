#pragma once

#include <string>

namespace vantrell {

// An Argon2id hash of the password in the encoded text that keeps its salt and costs
// ("$argon2id$v=19$m=…"), as the users table stores it. Throws std::runtime_error when the
// hash cannot be made (no memory).
std::string hashPassword(const std::string& password);

// True when password is the one hashed; false for any other, and for a damaged hash.
bool passwordMatches(const std::string& hash, const std::string& password);

}  // namespace vantrell
