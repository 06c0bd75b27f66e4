// libFuzzer entry point of the the play-script parser target.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::PlayScriptText(data, size);
    return 0;
}
