#include "core/console/sodium_start.h"

#include <stdexcept>

namespace vantrell {

void startSodium() {
    // sodium_init is safe to call from several threads and more than once.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

}  // namespace vantrell
