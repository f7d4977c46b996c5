/*
 * Hands every fuzz target one temporary folder per process, made on first use.
 */
#include "temp_dir.h"

#include "support/temp_dir.h"

namespace vantrell::fuzz {

const std::filesystem::path& processTempDir() {
    static const testing::TempDir dir("vantrell_fuzz");
    return dir.path();
}

}  // namespace vantrell::fuzz
