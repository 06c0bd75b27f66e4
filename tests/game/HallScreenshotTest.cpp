// Screenshots of the hall on SDL's offscreen driver: with a walking pet and collected pictures,
// with the information panel open, and a first visit with no pet. The pictures land in the
// build tree (screenshots/) for a look by eye; the test checks colours that must be there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ShellLayout.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/core/AndroidSDK.h"
#include "game/hall/HallLayout.h"
#include "game/hall/StartScene.h"
#include "game/save/DataManager.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using screenshot::Shot;

constexpr float kFrame = 1.0f / 60.0f;

class HallScreenshotTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        OpenScratchSave("pp_hallshot");
        std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        ASSERT_NO_FATAL_FAILURE(StartEngine(std::move(sdl), "hall"));
        UseAssets();
        engine::Random::Seed(11);
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        shell::RegisterShellScenes();
        RegisterHall();
        ASSERT_NO_FATAL_FAILURE(LoadServices());
    }

    static AllGameData& Data() { return DataManager::Instance->MainData; }
    static StartScene* OpenHall() {
        engine::SceneManager::LoadScene("hall");
        engine::Engine::Step(kFrame);
        engine::Engine::Step(kFrame);
        return GameObject::Find("Canvas")->GetComponent<StartScene>();
    }
    static Shot Take(const std::string& name) {
        engine::Engine::Step(kFrame);
        return screenshot::Save(name);
    }
};

// The board's chalk green and the white of the collected glyphs.
const Color kBoard = Color::Bytes(36, 72, 56);
const Color kChalk = Color::White();

TEST_F(HallScreenshotTest, WithAPetAndCollectedPictures) {
    Data().PetName.ChangeValue(std::string("puppy"));
    Data().PetName.AddKeyValue("puppy", 3);
    Data().StarNum.ChangeValue(36);
    // b p m f, a o e, and the i with its dot.
    for (const char* id : {"7", "16", "12", "6", "1", "14", "3", "4", "19", "22"}) {
        Data().LetterSprite.StringListAdd(id);
    }
    StartScene* hall = OpenHall();
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(hall->_pet.get(), nullptr);
    engine::Engine::RunFor(4.0f);  // on its way somewhere
    Shot shot = Take("hall-pet");
    ASSERT_TRUE(shot.ok());
    // White glyphs on the green board: in the first ten slots, none beyond.
    GameObject* grid = hall->letterSpriteGrid.get();
    for (int i = 0; i < grid->childCount(); ++i) {
        Vector2 at = grid->child(i)->transform()->position().xy();
        int white = shot.Count(at, {76, 96}, kChalk, 30);
        if (i < 10) {
            EXPECT_GT(white, 60) << "slot " << i;
        } else {
            EXPECT_EQ(white, 0) << "slot " << i;
        }
        EXPECT_GT(shot.Count(at, {76, 96}, kBoard, 30), 1000) << "slot " << i;
    }
    // The pet's look is drawn where the pet stands: its cream face, not the grass.
    Vector2 pet = hall->_pet->child(0)->child(1)->transform()->position().xy();
    EXPECT_GT(shot.Count({pet.x, pet.y + 60}, {110, 100}, Color::Bytes(252, 234, 202), 30), 200);
    engine::Engine::RunFor(6.0f);
    Take("hall-pet-later");

    AndroidSDK::Instance->KestoGetForjava("3");
    hall->OpenInfo();
    Shot info = Take("hall-info");
    ASSERT_TRUE(info.ok());
    EXPECT_GT(info.Count({0, 0}, {1200, 600}, Color::Bytes(250, 245, 227), 12), 300000);
}

TEST_F(HallScreenshotTest, AFirstVisitWithNoPet) {
    StartScene* hall = OpenHall();
    ASSERT_NE(hall, nullptr);
    Shot shot = Take("hall-first-visit");
    ASSERT_TRUE(shot.ok());
    // An empty board, and the lock on the runner game.
    Vector2 board = hall->letterSpriteGrid->transform()->position().xy();
    EXPECT_EQ(shot.Count(board, {1100, 200}, kChalk, 20), 0);
    ASSERT_TRUE(hall->petLock->activeInHierarchy());
}

}  // namespace

// The start screen has the hall's labels (its buttons', the star counter's number) rendered
// over its frames, so that the hall's first frame renders none of them itself.
TEST_F(HallScreenshotTest, TheHallsFirstFrameAfterTheStartScreenRendersNoLabel) {
    Data().StarNum.ChangeValue(36);
    engine::SceneManager::LoadScene("logo");
    for (int i = 0; i < 400 && engine::SceneManager::activeSceneName() != "hall"; ++i) {
        engine::Engine::Step(kFrame);
    }
    ASSERT_EQ(engine::SceneManager::activeSceneName(), "hall");
    engine::Backend* backend = engine::Engine::backend();
    const uint64_t rendered = backend->textsRendered();
    const uint64_t shown = backend->framesShown();
    engine::Engine::Step(kFrame);
    EXPECT_EQ(backend->framesShown(), shown + 1);
    std::vector<std::string> labels;
    for (const engine::DrawItem& item : engine::Engine::lastDrawList()) {
        if (item.kind == engine::DrawItem::Kind::Text) labels.push_back(item.text);
    }
    EXPECT_GE(labels.size(), 10u);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "36"), labels.end());
    EXPECT_EQ(backend->textsRendered(), rendered);
}
