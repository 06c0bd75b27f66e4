// Screenshots of the letter widgets on SDL's offscreen driver: a row of tiles, word cells and a
// glyph half written. The pictures land in the build tree (screenshots/) for a look by eye; the
// test checks the colours that must be there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/SoundManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/LetterPicture.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/WidgetTemplates.h"
#include "game/widgets/WordCell.h"
#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using screenshot::Shot;
namespace lp = letter_picture;

constexpr float kFrame = 1.0f / 60.0f;
const Color kScene = Color::Bytes(178, 214, 236);
const Color kWriteInk = Color::Bytes(226, 144, 40);

class WidgetScreenshotTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        ASSERT_NO_FATAL_FAILURE(StartEngine(std::move(sdl), "widgets"));
        UseAssets();
        RegisterWidgetTemplates();
        GameObject* services = GameObject::Create("services");
        catalogue_ = services->AddComponent<AlphabetManeger>();
        services->AddComponent<SoundManager>();
        writer_ = GameObject::Create("LetterWrite")->AddComponent<LetterWrite>();
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<engine::Canvas>();
        GameObject* bg = GameObject::Create("bg", canvas_);
        bg->transform()->Stretch();
        bg->AddComponent<engine::Image>()->color = kScene;
        engine::Engine::Step(kFrame);
    }

    Alphabet* Tile(int id, int tone, Vector2 at, float scale = 1) {
        LetterPtr letter = catalogue_->GetLetter(id);
        EXPECT_NE(letter, nullptr) << id;
        letter->pitch = tone;
        GameObject* go = engine::Resources::Instantiate("alphabet", canvas_);
        go->transform()->SetLocalPosition({at.x, at.y, 0});
        go->transform()->SetLocalScale({scale, scale, scale});
        auto* tile = go->GetComponent<Alphabet>();
        tile->SetLetter(letter, true);
        return tile;
    }
    WordCell* Cell(const char* path, int firstLetter, const std::string& characters, Vector2 at,
                   float scale) {
        const std::vector<WordPtr>* words = catalogue_->allWord.Find(firstLetter);
        EXPECT_NE(words, nullptr);
        WordPtr word;
        for (const WordPtr& w : *words) {
            if (w->word == characters) word = w;
        }
        EXPECT_NE(word, nullptr) << characters;
        GameObject* go = engine::Resources::Instantiate(path, canvas_);
        go->transform()->SetLocalPosition({at.x, at.y, 0});
        go->transform()->SetLocalScale({scale, scale, scale});
        auto* cell = go->GetComponent<WordCell>();
        cell->SetWord(word, true);
        return cell;
    }
    static Shot Take(const std::string& name) {
        engine::Engine::Step(kFrame);
        return screenshot::Save(name);
    }

    AlphabetManeger* catalogue_ = nullptr;
    LetterWrite* writer_ = nullptr;
    GameObject* canvas_ = nullptr;
};

TEST_F(WidgetScreenshotTest, TilesAndWordCells) {
    // a, ü in tone 3, zh, üe, ying in tone 2.
    const float y = 280;
    Tile(31, 0, {-720, y});
    Alphabet* u = Tile(36, 3, {-360, y});
    Tile(15, 0, {0, y});
    Tile(48, 0, {360, y});
    Alphabet* ying = Tile(86, 2, {740, y});
    // Word cells, the pinyin above the characters: xue (ü without its dots, the mark on e), nü
    // (the mark over the dots) and yu with the picture of a fish at the factory's scale 3, and
    // ba and ma (with the picture of a horse) in the compact cell.
    Cell("wordcell", 14, "学", {-680, -200}, 3);
    Cell("wordcell", 7, "女", {-150, -200}, 3);
    WordCell* fish = Cell("wordcell", 80, "鱼", {380, -200}, 3);
    Cell("wordcell2", 1, "爸", {760, -110}, 1);
    WordCell* horse = Cell("wordcell2", 3, "马", {760, -320}, 1);

    Shot shot = Take("widgets-tiles");
    ASSERT_TRUE(shot.ok());
    const Color grey = lp::kDefaultColor;
    // Each tile draws its panel and grey glyphs on it.
    for (float x : {-720.0f, -360.0f, 0.0f, 360.0f, 740.0f}) {
        EXPECT_GT(shot.Count({x, y}, {200, 180}, widgets::kPanelColor, 12), 5000) << x;
        EXPECT_GT(shot.Count({x, y}, {240, 200}, grey, 30), 300) << x;
    }
    // The tone marks: above the ü's dots, and above the i of ying (where its dot was).
    Vector2 umark = u->pitchObj()->transform()->position().xy();
    EXPECT_GT(shot.Count({umark.x, umark.y + 55}, {40, 30}, grey, 30), 20);
    Vector2 ymark = ying->pitchObj()->transform()->position().xy();
    EXPECT_GT(shot.Count({ymark.x, ymark.y + 50}, {40, 30}, grey, 30), 20);
    // The pictures are drawn in their own colours: the sticker's white edge shows.
    for (WordCell* cell : {fish, horse}) {
        ASSERT_TRUE(cell->showsPicture());
        Vector2 at = cell->picture->transform()->position().xy();
        EXPECT_GT(shot.Count(at, {120, 120}, Color::White(), 10), 200) << cell->GetWord()->word;
    }
}

TEST_F(WidgetScreenshotTest, AGlyphHalfWritten) {
    // As the lesson writes on a tile: the glyph body in the writing colour, the writing image
    // on it showing the written part in red and the rest in light grey.
    Alphabet* tile = Tile(31, 0, {-300, 0}, 2);
    Alphabet* whole = Tile(31, 0, {300, 0}, 2);
    auto write = [&](Alphabet* t, float seconds) {
        t->SetPosColor(kWriteInk, 0);
        GameObject* body = lp::Body(t->container()->child(0))->gameObject();
        auto* img = GameObject::Create("writeImg", body)->AddComponent<engine::Image>();
        img->material = MakeWritingMaterial();
        img->raycastTarget = false;
        writer_->Write(img, 1, nullptr);
        engine::Engine::RunFor(seconds);
        return img;
    };
    write(whole, 1.6f);
    engine::Image* half = write(tile, 1.5f);  // the first one ends meanwhile
    EXPECT_NEAR(half->material->GetFloat("_Alpha"), 112.5f, 0.01f);
    Shot shot = Take("widgets-writing");
    ASSERT_TRUE(shot.ok());
    int written = shot.Count({-300, 0}, {200, 400}, kWrittenColor, 40);
    int unwritten = shot.Count({-300, 0}, {200, 400}, kUnwrittenColor, 12);
    EXPECT_GT(written, 500);
    EXPECT_GT(unwritten, 500);
    // Written to the end, nothing of the glyph is left unwritten.
    EXPECT_GT(shot.Count({300, 0}, {200, 400}, kWrittenColor, 40), written + unwritten / 2);
    EXPECT_LT(shot.Count({300, 0}, {200, 400}, kUnwrittenColor, 12), unwritten / 10);
}

}  // namespace
