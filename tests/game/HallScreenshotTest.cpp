// Screenshots of the hall on SDL's offscreen driver: with a walking pet and collected pictures,
// with the information panel open, and a first visit with no pet. The pictures land in the
// build tree (screenshots/) for a look by eye; the test checks colours that must be there.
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
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/pets/PetTemplates.h"
#include "game/save/DataManager.h"
#include "game/shell/AndroidSDK.h"
#include "game/shell/HallLayout.h"
#include "game/shell/ShellLayout.h"
#include "game/shell/StartScene.h"
#include "game/widgets/WidgetTemplates.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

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

class HallScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Log::SetQuiet(true);
        scratch_ = fs::temp_directory_path() / ("pp_hallshot_" + std::to_string(::getpid()));
        fs::remove_all(scratch_);
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(scratch_);
        savedRoot_ = engine::Resources::Root();
        std::unique_ptr<engine::Backend> sdl = engine::MakeSdlBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        engine::Engine::Init(std::move(sdl));
        ASSERT_TRUE(engine::Engine::backend()->Init(1920, 1080, "hall"));
        engine::Resources::SetRoot(PP_BINARY_DIR "/assets");
        engine::Resources::ClearCaches(true);
        engine::Random::Seed(11);
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        shell::RegisterShellScenes();
        RegisterHall();
        engine::SceneManager::Register("services", [] { shell::BuildManagers(); });
        engine::SceneManager::LoadSceneImmediate("services");
        engine::Engine::Step(kFrame);
        ASSERT_NE(DataManager::Instance, nullptr);
        out_ = fs::path(PP_BINARY_DIR) / "screenshots";
        fs::create_directories(out_);
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::PlayerPrefs::ResetForTests();
        engine::Resources::ClearCaches(true);
        engine::Resources::SetRoot(savedRoot_);
        fs::remove_all(scratch_);
    }

    static AllGameData& Data() { return DataManager::Instance->MainData; }
    static StartScene* OpenHall() {
        engine::SceneManager::LoadScene("hall");
        engine::Engine::Step(kFrame);
        engine::Engine::Step(kFrame);
        return GameObject::Find("Canvas")->GetComponent<StartScene>();
    }
    Shot Take(const std::string& name) {
        engine::Engine::Step(kFrame);
        fs::path file = out_ / (name + ".png");
        EXPECT_TRUE(engine::Engine::backend()->Screenshot(file)) << file;
        return Shot(file);
    }

    fs::path scratch_;
    fs::path savedRoot_;
    fs::path out_;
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
