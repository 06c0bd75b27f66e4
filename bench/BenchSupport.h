// Set-up that the benchmarks share: a quiet headless engine on the generated assets, and the
// widget templates with letter pictures that count how many of them get built.
#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/widgets/WidgetTemplates.h"

namespace bench_support {

inline constexpr float kFrame = 1.0f / 60.0f;

// Letter pictures built by the counting templates since the benchmark last set it to 0.
inline int gPicturesCreated = 0;

// A quiet headless engine with a 1920 x 1080 canvas, reading the generated assets.
inline void StartHeadless() {
    engine::Log::SetQuiet(true);
    engine::Engine::Init(nullptr);
    engine::Engine::backend()->Init(1920, 1080, "bench");
    engine::Resources::SetRoot(PP_DEFAULT_ASSET_DIR);
    engine::Resources::ClearCaches(true);
}

// The widget templates, with every letter picture ("letter/1" to "letter/30") built through a
// template that counts in gPicturesCreated.
inline void RegisterCountingPictures() {
    RegisterWidgetTemplates();
    for (int n = 1; n <= 30; ++n) {
        engine::Resources::RegisterTemplate("letter/" + std::to_string(n),
                                            [n](engine::GameObject* parent) {
                                                ++gPicturesCreated;
                                                return BuildLetterPicture(n, parent);
                                            });
    }
}

}  // namespace bench_support
