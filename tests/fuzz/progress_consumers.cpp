// libFuzzer entry point of the the consumers of decoded progress target.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ProgressConsumers(data, size);
    return 0;
}
