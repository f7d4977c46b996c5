#pragma once

namespace vantrell {

// Keeps the allocator to one arena. Each polling thread would otherwise get an arena of its
// own, and every arena keeps the pages of the largest answer it ever parsed: with a large
// member unit that is most of the program's resident memory. Call before any thread starts.
void limitAllocatorArenas();

}  // namespace vantrell
