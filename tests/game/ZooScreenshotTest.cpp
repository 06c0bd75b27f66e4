// Screenshots of the zoo on SDL's offscreen driver: a bought, chosen and upgraded pet beside
// unbought ones, and an unbought pet on the turntable that the stars cannot pay for. The
// pictures land in the build tree (screenshots/) for a look by eye; the test checks colours
// that must be there.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ShellLayout.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/core/GameSceneManager.h"
#include "game/hall/HallLayout.h"
#include "game/pets/PetScene.h"
#include "game/pets/ZooLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/PetTemplates.h"
#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using GameDefine::PetType;
using screenshot::Shot;

// The gold rim of the chosen slot's card, and the grey of a buy button that cannot be paid.
const Color kGoldRim = Color::Bytes(248, 185, 20);
const Color kGreyButton = Color::Bytes(105, 105, 105);
const Color kGreenButton = Color::Bytes(30, 110, 60);

class ZooScreenshotTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        OpenScratchSave("pp_zooshot");
        std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        ASSERT_NO_FATAL_FAILURE(StartEngine(std::move(sdl), "zoo"));
        UseAssets();
        engine::Random::Seed(3);
        RegisterPetTemplates();
        shell::RegisterShellScenes();
        RegisterHall();
        zoo::RegisterZoo();
        ASSERT_NO_FATAL_FAILURE(LoadServices());
    }
    static AllGameData& Data() { return DataManager::Instance->MainData; }
    static PetScene* OpenZoo() {
        engine::SceneManager::LoadScene("hall");
        engine::Engine::RunFor(0.1f);
        GameSceneManager::Instance->LoadAsync(GameDefine::SceneType::zoo);
        engine::Engine::RunFor(0.2f);
        GameObject* canvas = GameObject::Find("Canvas");
        return canvas ? canvas->GetComponent<PetScene>() : nullptr;
    }
    static Vector2 At(GameObject* go) { return go->transform()->position().xy(); }
};

TEST_F(ZooScreenshotTest, ABoughtPetBesideUnboughtOnes) {
    Data().PetName.AddKeyValue("cat", 3);
    Data().PetName.ChangeValue(std::string("cat"));
    Data().StarNum.ChangeValue(250);
    PetScene* zoo = OpenZoo();
    ASSERT_NE(zoo, nullptr);
    engine::Engine::RunFor(0.5f);
    Shot shot = screenshot::Save("zoo-bought");
    ASSERT_TRUE(shot.ok());
    // The chosen cat's card has the gold rim; an unbought neighbour's has none.
    GameObject* cat = zoo->SlotOf(PetType::cat);
    GameObject* duck = zoo->SlotOf(PetType::duck);
    auto rim = [&shot](GameObject* slot) {
        Vector2 at = At(slot);
        return shot.Count({at.x - 95, at.y}, {8, 280}, kGoldRim, 30);
    };
    EXPECT_GT(rim(cat), 1000);
    EXPECT_EQ(rim(duck), 0);
    // The cat's upgrade costs 1100: the button is grey; the choose button is blue beside it.
    EXPECT_EQ(zoo->petPriceTxt->text, "1100");
    EXPECT_GT(shot.Count(zoo->buyBtn.get(), kGreyButton, 8), 20000);
    EXPECT_GT(shot.Count(zoo->seleBtn.get(), Color::Bytes(41, 98, 160), 8), 20000);

    // The unbought duck on the turntable: the stars pay for it, so the buy button is green.
    zoo->ShowPet(zoo->petList[2].get());
    engine::Engine::RunFor(0.3f);
    Shot unbought = screenshot::Save("zoo-unbought");
    ASSERT_TRUE(unbought.ok());
    EXPECT_FALSE(zoo->seleBtn->activeSelf());
    EXPECT_GT(unbought.Count(zoo->buyBtn.get(), kGreenButton, 8), 20000);
}

}  // namespace
