// A screenshot of the runner game mid-run (kept in the build tree for a look by eye): the
// track with its lanes and checkerboard, letters in bubbles, the pet, the distance and the
// stars, the lane buttons; and the end panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/SoundManager.h"
#include "game/pets/PetGameScene.h"
#include "game/pets/RunnerLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/PetManeger.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::Color;
using engine::GameObject;
using screenshot::Shot;

class RunnerScreenshotTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        ASSERT_NO_FATAL_FAILURE(StartEngine(std::move(sdl), "runner"));
        OpenScratchSave("pp_runnershot");
        UseAssets();
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        runner::RegisterRunner();
        AddGameServices();
        engine::Engine::Step(1.0f / 60);
    }
};

TEST_F(RunnerScreenshotTest, MidRunAndTheEndPanel) {
    engine::Random::Seed(5);
    AllGameData& save = DataManager::Instance->MainData;
    save.PetName.AddKeyValue("puppy", 3);
    save.PetName.ChangeValue(std::string("puppy"));
    save.AlphabetLearnType.AddKeyValue("单韵母", 80);
    save.AlphabetLearnType.AddKeyValue("声母", 70);
    save.StarNum.SetIntValue(40);
    engine::SceneManager::LoadSceneImmediate("petGame");
    engine::Engine::RunFor(1.6f);
    Shot countdown = screenshot::Save("runner_countdown");
    PetGameScene* game = PetGameScene::Instance.get();
    ASSERT_NE(game, nullptr);
    // The countdown's digit on its coloured disc (green 1, orange 2, red 3) over the track.
    {
        engine::Image* tip = game->TimeTip.get();
        ASSERT_TRUE(tip && tip->gameObject()->activeInHierarchy());
        const Color discs[] = {Color::Bytes(0x2E, 0x9E, 0x5B), Color::Bytes(0xF2, 0x9D, 0x38),
                               Color::Bytes(0xE0, 0x48, 0x3E)};
        int digit = 0;
        for (int d = 1; d <= 3; ++d)
            if (tip->sprite && tip->sprite == game->numSprite[static_cast<size_t>(d)]) digit = d;
        ASSERT_GT(digit, 0);
        const engine::Vector2 at = tip->transform()->position().xy();
        EXPECT_GT(countdown.Count(at, {200, 200}, discs[digit - 1], 40), 4000) << "the disc";
        EXPECT_GT(countdown.Count(at, {120, 160}, Color::White(), 30), 800) << "the digit";
    }
    engine::Engine::RunFor(5.0f);
    game->ClickRight();
    engine::Engine::RunFor(0.6f);
    Shot mid = screenshot::Save("runner_mid_run");
    // The lane buttons are drawn where they catch touches, away from the track's middle.
    GameObject* left = GameObject::Find(runner::kArrowLeft);
    ASSERT_NE(left, nullptr);
    screenshot::Pixel p = mid.atCanvas(left->transform()->position().xy());
    EXPECT_GT(p.r, 200) << "the orange lane button";
    EXPECT_FALSE(game->TimeTip->gameObject()->activeInHierarchy());
    // A point of the distance panel, above its figures: light paper while the run goes on.
    GameObject* meterPanel = game->meterTxt->gameObject()->parent();
    const engine::Vector2 paperAt =
        meterPanel->transform()->position().xy() + engine::Vector2{0, 50};
    const Color paper = Color::Bytes(255, 246, 224);
    EXPECT_GT(mid.Count(paperAt, {8, 8}, paper, 12), 40) << "the distance panel";
    game->MoveRunTo(game->_distance);
    engine::Engine::RunFor(3.0f);
    Shot end = screenshot::Save("runner_end");
    ASSERT_TRUE(end.ok());
    // The end panel dims the screen behind it and shows its own paper box in front.
    const Color dimmed(paper.r * 0.55f, paper.g * 0.55f, paper.b * 0.55f, 1);
    EXPECT_GT(end.Count(paperAt, {8, 8}, dimmed, 16), 40) << "the distance panel, dimmed";
    EXPECT_GT(end.Count({0, 300}, {600, 60}, paper, 12), 20000) << "the end panel's box";
}

}  // namespace
