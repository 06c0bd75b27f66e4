// Screenshots of the drag game on SDL's offscreen driver, with the fixed eater and with a pet,
// a tongue out and the end panel. The pictures land in the build tree (screenshots/) for a look
// by eye; the test checks that the board fills the screen and the end panel's buttons show.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/SoundManager.h"
#include "game/pets/DragAlphabetGame.h"
#include "game/pets/DragGameLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/PetManeger.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"
#include "game/widgets/WordCell.h"
#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using screenshot::Shot;

constexpr float kFrame = 1.0f / 60.0f;

// The colour of a screenshot's pixel at a canvas point.
engine::Color ColorAt(const Shot& shot, Vector2 canvas) {
    screenshot::Pixel p = shot.atCanvas(canvas);
    return engine::Color::Bytes(p.r, p.g, p.b, p.a);
}

bool Near(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 0.04f && std::abs(a.g - b.g) < 0.04f &&
           std::abs(a.b - b.b) < 0.04f;
}

class DragGameScreenshotTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        ASSERT_NO_FATAL_FAILURE(StartEngine(std::move(sdl), "drag game"));
        OpenScratchSave("pp_dragshot");
        UseAssets();
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        drag_game::RegisterDragGame();
        AddGameServices();
        engine::Engine::Step(kFrame);
    }

    DragAlphabetGame* Open(int letterId, const std::string& pet, uint64_t seed) {
        engine::Random::Seed(seed);
        DataManager::Instance->MainData.PetName.ChangeValue(std::string(pet));
        DataManager::Instance->MainData.StarNum.SetIntValue(12);
        LetterWrite::Instance->SetLearnLetter(AlphabetManeger::Instance->GetLetter(letterId));
        engine::SceneManager::LoadSceneImmediate("dragGame");
        engine::Engine::Step(kFrame);
        GameObject* board = GameObject::Find(drag_game::kBoard);
        return board ? board->GetComponent<DragAlphabetGame>() : nullptr;
    }
    static Shot Take(const std::string& name) {
        engine::Engine::Step(kFrame);
        return screenshot::Save(name);
    }
    void TapBoard(DragAlphabetGame* game, Vector2 boardPoint) {
        engine::Transform* t = game->transform();
        Vector2 screen = engine::Screen::CanvasToScreen(
            t->LocalToWorld().Apply(boardPoint + t->rect().center()));
        engine::Input::Push({engine::InputEvent::Type::PointerDown, screen});
        engine::Engine::Step(kFrame);
        engine::Input::Push({engine::InputEvent::Type::PointerUp, screen});
        engine::Engine::Step(kFrame);
    }
};

TEST_F(DragGameScreenshotTest, TheBoardWithTheEaterAndWithAPet) {
    DragAlphabetGame* game = Open(34, "", 3);
    ASSERT_NE(game, nullptr);
    engine::Color board = game->GetComponent<engine::Image>()->color;
    Shot plain = Take("drag_game_eater");
    // The board covers the whole canvas, corners included.
    EXPECT_TRUE(Near(ColorAt(plain, {-950, 530}), board));
    EXPECT_TRUE(Near(ColorAt(plain, {950, -530}), board));
    // A tongue half way out to an item.
    TapBoard(game, game->itemObj[0]->transform()->anchoredPosition());
    engine::Engine::Step(3);
    Shot tongueShot = Take("drag_game_tongue");
    GameObject* tongue = nullptr;
    for (auto& t : game->tongueObj) {
        if (t->transform()->sizeDelta().x > 40) tongue = t.get();
    }
    ASSERT_NE(tongue, nullptr);
    // The middle of the stretched tongue shows the tongue, not the board.
    engine::Transform* tt = tongue->transform();
    const Vector2 middle = tt->LocalToWorld().Apply(tt->rect().center());
    EXPECT_FALSE(Near(ColorAt(tongueShot, middle), board)) << "the tongue is drawn";

    ASSERT_NE(game = Open(1, "puppy", 5), nullptr);
    // The lesson's word of b with a picture (笔, a pencil), on items 0 and 1 beside its word.
    WordPtr pencil;
    for (const WordPtr& w : *AlphabetManeger::Instance->allWord.Find(1))
        if (w->word == "笔") pencil = w;
    ASSERT_NE(pencil, nullptr);
    AlphabetManeger::Instance->SetLearnWord(pencil);
    ASSERT_NE(game = Open(1, "puppy", 5), nullptr);
    EXPECT_TRUE(game->hasPet());
    Shot pet = Take("drag_game_pet");
    for (int i : {0, 1}) {
        GameObject* item = game->itemObj[static_cast<size_t>(i)].get();
        WordCell* cell = nullptr;
        for (int k = 0; k < item->childCount() && !cell; ++k)
            cell = item->child(k)->GetComponent<WordCell>();
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->showsPicture());
        Vector2 at = cell->picture->transform()->position().xy();
        EXPECT_GT(pet.Count(at, {40, 40}, engine::Color::White(), 10), 20) << i;
    }
    // The pet stands where it is, drawn over the board.
    const Vector2 petAt = game->_pet->transform()->position().xy();
    const int all = pet.CountWhere(petAt, {160, 160}, [](screenshot::Pixel) { return true; });
    const int boardOnly =
        pet.Count(petAt, {160, 160}, game->GetComponent<engine::Image>()->color, 10);
    EXPECT_LT(boardOnly, all / 2) << "the pet covers the board where it stands";

    game->endTipObj->SetActive(true);
    Shot end = Take("drag_game_end");
    GameObject* next = GameObject::Find(drag_game::kNextLetterBtn);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(Near(ColorAt(end, next->transform()->position().xy()), board));
}

// A final's board on each of the four board colours: every item's letter and every tone mark
// shows in white, none covered by a neighbour.
TEST_F(DragGameScreenshotTest, EveryToneMarkShowsOnEveryBoardColour) {
    for (int colour = 0; colour < 4; ++colour) {
        SCOPED_TRACE(colour);
        DragAlphabetGame* game = Open(31, "", 11);
        ASSERT_NE(game, nullptr);
        game->GetComponent<engine::Image>()->color = game->_colorList[static_cast<size_t>(colour)];
        Shot shot = Take("drag_game_marks_" + std::to_string(colour));
        ASSERT_TRUE(shot.ok());
        int marks = 0;
        for (auto& ref : game->itemObj) {
            auto* tile = ref->GetComponentsInChildren<Alphabet>()[0];
            // The top band of the glyph frame, where a tone mark sits, and the letter's own band.
            auto band = [&](GameObject* picture, float from, float to) {
                engine::Transform* t = picture->transform();
                engine::Rect r = t->rect();
                engine::Affine m = t->LocalToWorld();
                Vector2 a = m.Apply({r.x, r.y + from * r.height});
                Vector2 b = m.Apply({r.x + r.width, r.y + to * r.height});
                return shot.Count((a + b) * 0.5f, {std::abs(b.x - a.x), std::abs(b.y - a.y)},
                                  engine::Color::White(), 40);
            };
            EXPECT_GT(band(tile->container()->child(0), 0.34f, 0.66f), 40) << "the letter shows";
            if (GameObject* mark = tile->pitchObj()) {
                ++marks;
                EXPECT_GT(band(mark, 0.7f, 1.0f), 15) << "tone " << tile->pitch() << " shows";
            }
        }
        EXPECT_EQ(marks, 5);  // tones 1, 2, 3, 4 and 1; two items keep the letter's own tone 0
    }
}

}  // namespace
