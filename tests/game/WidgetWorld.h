// A base for widget test fixtures on GameWorld: the headless engine on the generated assets
// with the widget templates, then on request a canvas, the catalogue and sound services, short
// clips, the sounds heard, and a look into the catalogue's picture pool.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/SoundManager.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/game/GameWorld.h"

namespace game_test {

class WidgetWorld : public GameWorld {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        StartEngine();
        UseAssets();
        RegisterWidgetTemplates();
    }

    // An object "Canvas" with a canvas, kept as canvas_.
    engine::GameObject* MakeCanvas() {
        canvas_ = engine::GameObject::Create("Canvas");
        canvas_->AddComponent<engine::Canvas>();
        return canvas_;
    }
    // An object "services" with the catalogue (on the asset root's content) and the sound
    // service; they start on the next frame. The catalogue is kept as catalogue_.
    AlphabetManeger* AddServices() {
        engine::GameObject* services = engine::GameObject::Create("services");
        catalogue_ = services->AddComponent<AlphabetManeger>();
        services->AddComponent<SoundManager>();
        return catalogue_;
    }
    // Clips of that length under those names, so sounds have a known end.
    static void RegisterClips(std::initializer_list<std::string> names, float seconds) {
        for (const std::string& name : names) engine::Resources::RegisterClip(name, seconds);
    }
    // From now on every sound that starts is added to heard_.
    void HearSounds() {
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") heard_.emplace_back(text);
        });
    }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::Step(kFrame);
    }

    // Whether the catalogue's pool holds this very picture under that number.
    bool Pooled(int number, engine::GameObject* picture) const {
        auto* queue = catalogue_->letterImgDic.Find(number);
        return queue && std::any_of(queue->begin(), queue->end(),
                                    [&](const auto& r) { return r.get() == picture; });
    }

    std::vector<std::string> heard_;
    AlphabetManeger* catalogue_ = nullptr;
    engine::GameObject* canvas_ = nullptr;
};

}  // namespace game_test
