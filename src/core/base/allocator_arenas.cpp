#include "core/base/allocator_arenas.h"

#include <cstdlib>  // defines __GLIBC__ on glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantrell {

void limitAllocatorArenas() {
#if defined(__GLIBC__)
    // The threads wait on the network most of the time: one arena costs them little.
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace vantrell
