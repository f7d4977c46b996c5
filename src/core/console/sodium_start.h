#pragma once

#include <sodium.h>

namespace vantrell {

// Starts libsodium once per process, before its first use; throws std::runtime_error when it
// cannot start (no source of randomness).
void startSodium();

}  // namespace vantrell
