// Screenshots of the drag game on SDL's offscreen driver, with the fixed eater and with a pet,
// a tongue out and the end panel. The pictures land in the build tree (screenshots/) for a look
// by eye; the test checks that the board fills the screen and the end panel's buttons show.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/pets/DragAlphabetGame.h"
#include "game/pets/DragGameLayout.h"
#include "game/pets/PetManeger.h"
#include "game/pets/PetTemplates.h"
#include "game/save/DataManager.h"
#include "game/shell/SoundManager.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/WidgetTemplates.h"

namespace {

using engine::GameObject;
using engine::Vector2;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

// The colour of a screen pixel at a canvas point.
engine::Color PixelAt(const fs::path& file, Vector2 canvas) {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> raw(IMG_Load(file.string().c_str()),
                                                                 SDL_FreeSurface);
    if (!raw) return engine::Color::Clear();
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
        SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    Vector2 px = engine::Screen::CanvasToScreen(canvas);
    int x = std::clamp(static_cast<int>(px.x), 0, s->w - 1);
    int y = std::clamp(static_cast<int>(px.y), 0, s->h - 1);
    const auto* p = static_cast<const unsigned char*>(s->pixels) + y * s->pitch + x * 4;
    return engine::Color::Bytes(p[0], p[1], p[2], p[3]);
}

bool Near(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 0.04f && std::abs(a.g - b.g) < 0.04f &&
           std::abs(a.b - b.b) < 0.04f;
}

class DragGameScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Log::SetQuiet(true);
        savedRoot_ = engine::Resources::Root();
        std::unique_ptr<engine::Backend> sdl = engine::MakeSdlBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        engine::Engine::Init(std::move(sdl));
        ASSERT_TRUE(engine::Engine::backend()->Init(1920, 1080, "drag game"));
        scratch_ = fs::temp_directory_path() / ("pp_dragshot_" + std::to_string(::getpid()));
        fs::remove_all(scratch_);
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(scratch_);
        engine::Resources::SetRoot(PP_BINARY_DIR "/assets");
        engine::Resources::ClearCaches(true);
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        drag_game::RegisterDragGame();
        GameObject* managers = GameObject::Create("Managers");
        GameObject::DontDestroyOnLoad(managers);
        managers->AddComponent<DataManager>();
        managers->AddComponent<AlphabetManeger>();
        managers->AddComponent<SoundManager>();
        managers->AddComponent<LetterWrite>();
        managers->AddComponent<PetManeger>();
        engine::Engine::Step(kFrame);
        out_ = fs::path(PP_BINARY_DIR) / "screenshots";
        fs::create_directories(out_);
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::Resources::ClearCaches(true);
        engine::Resources::SetRoot(savedRoot_);
        engine::PlayerPrefs::ResetForTests();
        fs::remove_all(scratch_);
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
    fs::path Take(const std::string& name) {
        engine::Engine::Step(kFrame);
        fs::path file = out_ / (name + ".png");
        EXPECT_TRUE(engine::Engine::backend()->Screenshot(file)) << file;
        return file;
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

    fs::path out_;
    fs::path scratch_;
    fs::path savedRoot_;
};

TEST_F(DragGameScreenshotTest, TheBoardWithTheEaterAndWithAPet) {
    DragAlphabetGame* game = Open(34, "", 3);
    ASSERT_NE(game, nullptr);
    engine::Color board = game->GetComponent<engine::Image>()->color;
    fs::path plain = Take("drag_game_eater");
    // The board covers the whole canvas, corners included.
    EXPECT_TRUE(Near(PixelAt(plain, {-950, 530}), board));
    EXPECT_TRUE(Near(PixelAt(plain, {950, -530}), board));
    // A tongue half way out to an item.
    TapBoard(game, game->itemObj[0]->transform()->anchoredPosition());
    engine::Engine::Step(3);
    Take("drag_game_tongue");

    ASSERT_NE(game = Open(1, "puppy", 5), nullptr);
    AlphabetManeger::Instance->SetLearnWord(AlphabetManeger::Instance->GetRandomWord(1));
    ASSERT_NE(game = Open(1, "puppy", 5), nullptr);
    EXPECT_TRUE(game->hasPet());
    Take("drag_game_pet");

    game->endTipObj->SetActive(true);
    fs::path end = Take("drag_game_end");
    GameObject* next = GameObject::Find(drag_game::kNextLetterBtn);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(Near(PixelAt(end, next->transform()->position().xy()), board));
}

}  // namespace
