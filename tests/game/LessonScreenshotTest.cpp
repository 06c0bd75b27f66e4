// Screenshots of the lesson on SDL's offscreen driver, with the generated pictures and sounds:
// writing on the tile and in the panel, the tones on the tile and in the panel, an initial's
// word. The pictures land in the build tree (screenshots/) for a look by eye; the test checks
// colours that must be there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ShellLayout.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/learning/LearnScene.h"
#include "game/learning/LessonLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/GameWorld.h"
#include "tests/game/StandInHall.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using screenshot::Shot;

constexpr float kFrame = 1.0f / 60.0f;
const Color kWriteInk = Color::Bytes(226, 144, 40);
const Color kLine = Color::Bytes(118, 166, 212);
const Color kMarkRed{1, 0, 0, 1};

class LessonScreenshotTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        OpenScratchSave("pp_lessonshot");
        std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        ASSERT_NO_FATAL_FAILURE(StartEngine(std::move(sdl), "lesson"));
        UseAssets();
        engine::Random::Seed(7);
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        shell::RegisterShellScenes();
        stand_in::RegisterHall();
        RegisterLearnScene();
        ASSERT_NO_FATAL_FAILURE(LoadServices());
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") heard_.emplace_back(text);
        });
    }

    LearnScene* Open(int id, const std::string& pet) {
        DataManager::Instance->MainData.PetName.ChangeValue(pet);
        DataManager::Instance->MainData.StarNum.ChangeValue(12);
        LetterWrite::Instance->SetLearnLetter(AlphabetManeger::Instance->GetLetter(id));
        engine::SceneManager::LoadScene("learn");
        engine::Engine::Step(kFrame);
        engine::Engine::Step(kFrame);
        return GameObject::Find("Canvas")->GetComponent<LearnScene>();
    }
    // Runs frames until the sound has started its nth time.
    void WaitFor(const std::string& name, int nth = 1) {
        auto count = [&] { return std::count(heard_.begin(), heard_.end(), name); };
        for (int i = 0; i < 60 * 60 && count() < nth; ++i) engine::Engine::Step(kFrame);
        ASSERT_GE(count(), nth) << name;
    }
    static void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) engine::Engine::Step(kFrame);
    }
    static Shot Take(const std::string& name) {
        engine::Engine::Step(kFrame);
        return screenshot::Save(name);
    }
    static Vector2 Centre(GameObject* go) { return go->transform()->position().xy(); }

    std::vector<std::string> heard_;
};

TEST_F(LessonScreenshotTest, WritingOnTheTileWithoutPet) {
    LearnScene* scene = Open(41, "");
    ASSERT_NE(scene, nullptr);
    WaitFor("game/write1", 2);
    Seconds(1.5f);
    Shot shot = Take("lesson_write_tile");
    ASSERT_TRUE(shot.ok());
    Vector2 tile = Centre(scene->showPos.get());
    EXPECT_GT(shot.Count(tile, {560, 400}, kWriteInk, 30), 800);  // the a, and the i half done
    EXPECT_GT(shot.Count(tile, {800, 420}, kLine, 20), 1500);     // the four lines
}

TEST_F(LessonScreenshotTest, WritingInThePanelWithPet) {
    LearnScene* scene = Open(61, "puppy");  // ang: three glyphs beside the pet
    ASSERT_NE(scene, nullptr);
    WaitFor("game/write1", 2);
    Seconds(1.5f);
    Shot shot = Take("lesson_write_panel");
    ASSERT_TRUE(shot.ok());
    EXPECT_GT(shot.Count(Centre(scene->writePos.get()), {360, 380}, kWriteInk, 30), 800);
}

TEST_F(LessonScreenshotTest, TonesOnTheTileWithoutPet) {
    LearnScene* scene = Open(86, "");  // ying: the widest letter
    ASSERT_NE(scene, nullptr);
    WaitFor("2/shen3");
    Seconds(0.3f);
    Shot shot = Take("lesson_tones_tile");
    ASSERT_TRUE(shot.ok());
    EXPECT_GT(shot.Count(Centre(scene->showPos.get()), {700, 440}, kMarkRed, 40), 200);
}

TEST_F(LessonScreenshotTest, TonePanelWithPetAtTheEnd) {
    LearnScene* scene = Open(48, "cat");  // üe: the tone over the e
    ASSERT_NE(scene, nullptr);
    WaitFor("game/Gold");
    Seconds(1.2f);
    Shot shot = Take("lesson_tones_panel");
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(scene->NextBtn->gameObject()->activeSelf());
    EXPECT_GT(shot.Count(Centre(scene->pitchPos.get()), {900, 640}, kMarkRed, 40), 400);
}

TEST_F(LessonScreenshotTest, WordOfAnInitialWithoutPet) {
    LearnScene* scene = Open(1, "");
    ASSERT_NE(scene, nullptr);
    WaitFor("game/Gold");
    Seconds(1.2f);
    Shot shot = Take("lesson_word");
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(scene->NextBtn->gameObject()->activeSelf());
}

}  // namespace
