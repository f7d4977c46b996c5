#pragma once

namespace vantrell {

// Masks every floating-point exception for this thread and the threads it starts later: a
// division by zero or an overflow yields an infinity or NaN, never a trap.
void maskFloatingPointExceptions();

}  // namespace vantrell
