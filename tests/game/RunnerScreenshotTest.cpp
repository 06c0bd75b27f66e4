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
    engine::Engine::RunFor(5.0f);
    PetGameScene* game = PetGameScene::Instance.get();
    ASSERT_NE(game, nullptr);
    game->ClickRight();
    engine::Engine::RunFor(0.6f);
    Shot mid = screenshot::Save("runner_mid_run");
    // The lane buttons are drawn where they catch touches, away from the track's middle.
    GameObject* left = GameObject::Find(runner::kArrowLeft);
    ASSERT_NE(left, nullptr);
    screenshot::Pixel p = mid.atCanvas(left->transform()->position().xy());
    EXPECT_GT(p.r, 200) << "the orange lane button";
    game->MoveRunTo(game->_distance);
    engine::Engine::RunFor(3.0f);
    screenshot::Save("runner_end");
}

}  // namespace
