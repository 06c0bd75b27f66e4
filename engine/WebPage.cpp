// The browser page's hooks: JavaScript in the page's Module object, none natively.
#include "engine/WebPage.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace engine::webpage {

std::optional<bool> StorageKept() {
#if defined(__EMSCRIPTEN__)
    // clang-format off
    const int kept = EM_ASM_INT({
        var k = Module['ppStorageKept'];
        return k === true ? 1 : k === false ? 0 : -1;
    });
    // clang-format on
    if (kept >= 0) return kept == 1;
#endif
    return std::nullopt;
}

void QuitToStartPage() {
#if defined(__EMSCRIPTEN__)
    EM_ASM({ Module['ppQuit'] = true; });
#endif
}

}  // namespace engine::webpage
