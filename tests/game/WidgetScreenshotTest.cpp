// Screenshots of the letter widgets on SDL's offscreen driver: a row of tiles, word cells and a
// glyph half written. The pictures land in the build tree (screenshots/) for a look by eye; the
// test checks the colours that must be there.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/shell/SoundManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/LetterPicture.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/WidgetTemplates.h"
#include "game/widgets/WordCell.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace fs = std::filesystem;
namespace lp = letter_picture;

constexpr float kFrame = 1.0f / 60.0f;
const Color kScene = Color::Bytes(178, 214, 236);
const Color kWriteInk = Color::Bytes(226, 144, 40);

// A screenshot read back as RGBA, addressed in canvas units.
class Shot {
  public:
    explicit Shot(const fs::path& file) {
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> raw(
            IMG_Load(file.string().c_str()), SDL_FreeSurface);
        if (raw) surface_.reset(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    bool ok() const { return surface_ != nullptr; }
    // Pixels of a canvas rectangle (centre, size) within tolerance of a colour.
    int Count(Vector2 centre, Vector2 size, Color c, int tolerance = 24) const {
        Vector2 a = engine::Screen::CanvasToScreen({centre.x - size.x / 2, centre.y + size.y / 2});
        Vector2 b = engine::Screen::CanvasToScreen({centre.x + size.x / 2, centre.y - size.y / 2});
        int n = 0;
        for (int y = std::max(0, static_cast<int>(a.y));
             y < std::min(surface_->h, static_cast<int>(b.y)); ++y) {
            for (int x = std::max(0, static_cast<int>(a.x));
                 x < std::min(surface_->w, static_cast<int>(b.x)); ++x) {
                const auto* p = static_cast<const unsigned char*>(surface_->pixels) +
                                y * surface_->pitch + x * 4;
                if (std::abs(p[0] - c.r * 255) <= tolerance &&
                    std::abs(p[1] - c.g * 255) <= tolerance &&
                    std::abs(p[2] - c.b * 255) <= tolerance) {
                    ++n;
                }
            }
        }
        return n;
    }

  private:
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface_{nullptr, SDL_FreeSurface};
};

class WidgetScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Log::SetQuiet(true);
        savedRoot_ = engine::Resources::Root();
        std::unique_ptr<engine::Backend> sdl = engine::MakeSdlBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        engine::Engine::Init(std::move(sdl));
        ASSERT_TRUE(engine::Engine::backend()->Init(1920, 1080, "widgets"));
        engine::Resources::SetRoot(PP_BINARY_DIR "/assets");
        engine::Resources::ClearCaches(true);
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
        out_ = fs::path(PP_BINARY_DIR) / "screenshots";
        fs::create_directories(out_);
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::Resources::ClearCaches(true);
        engine::Resources::SetRoot(savedRoot_);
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
    Shot Take(const std::string& name) {
        engine::Engine::Step(kFrame);
        fs::path file = out_ / (name + ".png");
        EXPECT_TRUE(engine::Engine::backend()->Screenshot(file)) << file;
        return Shot(file);
    }

    AlphabetManeger* catalogue_ = nullptr;
    LetterWrite* writer_ = nullptr;
    GameObject* canvas_ = nullptr;
    fs::path out_;
    fs::path savedRoot_;
};

TEST_F(WidgetScreenshotTest, TilesAndWordCells) {
    // a, ü in tone 3, zh, üe, ying in tone 2.
    const float y = 280;
    Tile(31, 0, {-720, y});
    Alphabet* u = Tile(36, 3, {-360, y});
    Tile(15, 0, {0, y});
    Tile(48, 0, {360, y});
    Alphabet* ying = Tile(86, 2, {740, y});
    // Word cells: xue (üe without its dots) and nü (the mark over the dots) at the factory's
    // scale 3, and ba in the compact cell at scale 1.
    Cell("wordcell", 14, "学", {-560, -200}, 3);
    Cell("wordcell", 7, "女", {-120, -200}, 3);
    Cell("wordcell2", 1, "爸", {420, -200}, 1);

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
