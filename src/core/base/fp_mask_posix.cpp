/*
 * Turns off floating-point traps where glibc offers it, then clears pending flags.
 */
#include <cfenv>

#include "core/base/fp_mask.h"

namespace vantrell {

void maskFloatingPointExceptions() {
#if defined(__GLIBC__)
    fedisableexcept(FE_ALL_EXCEPT);
#endif
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace vantrell
