// A plain stand-in for the hall (scene "hall"), for tests and benchmarks of the other screens
// and of the routing: a title and five area buttons named as the hall's, routing as the
// hall's do, and the hall's music. The real hall is game/hall/.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"
#include "game/core/GameSceneManager.h"
#include "game/core/LayoutKit.h"
#include "game/core/ScreenHelpers.h"
#include "game/core/SoundManager.h"

namespace stand_in {

// Plays the hall's music when the stand-in opens.
class HallMusic : public engine::Component {
  public:
    void Start() override {
        if (SoundManager::Instance) SoundManager::Instance->PlayBg(0);
    }
};

// Registers the stand-in as the scene "hall" (in place of any hall registered before).
inline void RegisterHall() {
    engine::SceneManager::Register(
        std::string(GameDefine::ToName(GameDefine::SceneType::hall)), [] {
            using engine::Color;
            using GameDefine::SceneType;
            engine::GameObject* canvas = layout::MakeCanvas("Canvas");
            layout::MakeFullPanel(canvas, "Background", Color::Bytes(255, 246, 224));
            layout::MakeText(canvas, "Title", "大厅", {0, layout::kHalfH - 150}, {1200, 180}, 110,
                             Color::Bytes(62, 48, 36))
                ->bold = true;
            canvas->AddComponent<HallMusic>();
            auto routeTo = [](SceneType scene, bool click) -> std::function<void()> {
                return [scene, click] {
                    if (click) screen::Click();
                    if (GameSceneManager::Instance) GameSceneManager::Instance->ChengeScene(scene);
                };
            };
            auto behindOverlay = [](SceneType scene) -> std::function<void()> {
                return [scene] {
                    screen::Click();
                    if (GameSceneManager::Instance) GameSceneManager::Instance->LoadAsync(scene);
                };
            };
            struct Entry {
                const char* name;
                const char* label;
                Color color;
                std::function<void()> onClick;
            };
            const Entry entries[] = {
                {"SchoolBtn", "学字母", Color::Bytes(41, 98, 160),
                 routeTo(SceneType::Alphabet, true)},
                {"ZooBtn", "宠物园", Color::Bytes(30, 110, 60), behindOverlay(SceneType::zoo)},
                {"ExamBtn", "考试", Color::Bytes(176, 48, 40), routeTo(SceneType::exam, true)},
                {"InfoBtn", "说明", Color::Bytes(110, 70, 150), nullptr},
                {"TestWordBtn", "赛跑", Color::Bytes(160, 82, 20),
                 routeTo(SceneType::petGame, false)},
            };
            const engine::Vector2 size{310, 220};
            const float gap = 50;
            float x = -2 * (size.x + gap);
            for (const Entry& e : entries) {
                engine::GameObject* go =
                    layout::MakeButton(canvas, e.name, e.label, {x, -60}, size, e.color, "", 64);
                go->GetComponent<engine::Image>()->cornerRadius = 36;
                go->FindChild("Label")->GetComponent<engine::Text>()->bold = true;
                if (e.onClick) layout::ButtonOf(go)->AddListener(e.onClick);
                x += size.x + gap;
            }
        });
}

}  // namespace stand_in
