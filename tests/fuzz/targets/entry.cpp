// The libFuzzer entry of one target; VANTRELL_FUZZ_ENTRY names its function.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vantrell::fuzz::VANTRELL_FUZZ_ENTRY(data, size);
}
