/*
 * Masks every floating-point exception through the MSVC control word and sets round-to-nearest.
 */
#include <float.h>

#include "core/base/fp_mask.h"

namespace vantrell {

void maskFloatingPointExceptions() {
    unsigned int current = 0;
    _controlfp_s(&current, _MCW_EM, _MCW_EM);
    _controlfp_s(&current, _RC_NEAR, _MCW_RC);
}

}  // namespace vantrell
