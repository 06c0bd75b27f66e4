// Screenshots of the lesson on SDL's offscreen driver, with the generated pictures and sounds:
// writing on the tile and in the panel, the tones on the tile and in the panel, an initial's
// word. The pictures land in the build tree (screenshots/) for a look by eye; the test checks
// colours that must be there.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/learning/LearnScene.h"
#include "game/learning/LessonLayout.h"
#include "game/pets/PetTemplates.h"
#include "game/save/DataManager.h"
#include "game/shell/ShellLayout.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/WidgetTemplates.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
const Color kWriteInk = Color::Bytes(226, 144, 40);
const Color kLine = Color::Bytes(118, 166, 212);
const Color kMarkRed{1, 0, 0, 1};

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

class LessonScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Log::SetQuiet(true);
        scratch_ = fs::temp_directory_path() / ("pp_lessonshot_" + std::to_string(::getpid()));
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(scratch_);
        savedRoot_ = engine::Resources::Root();
        std::unique_ptr<engine::Backend> sdl = engine::MakeSdlBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        engine::Engine::Init(std::move(sdl));
        ASSERT_TRUE(engine::Engine::backend()->Init(1920, 1080, "lesson"));
        engine::Resources::SetRoot(PP_BINARY_DIR "/assets");
        engine::Resources::ClearCaches(true);
        engine::Random::Seed(7);
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        shell::RegisterShellScenes();
        RegisterLearnScene();
        engine::SceneManager::Register("boot", [] { shell::BuildManagers(); });
        engine::SceneManager::LoadSceneImmediate("boot");
        engine::Engine::Step(kFrame);
        ASSERT_NE(DataManager::Instance, nullptr);
        observer_ = engine::Log::AddObserver([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") heard_.emplace_back(text);
        });
        out_ = fs::path(PP_BINARY_DIR) / "screenshots";
        fs::create_directories(out_);
    }
    void TearDown() override {
        engine::Log::RemoveObserver(observer_);
        engine::Engine::Shutdown();
        engine::Application::ResetForTests();
        engine::PlayerPrefs::ResetForTests();
        engine::Resources::ClearCaches(true);
        engine::Resources::SetRoot(savedRoot_);
        fs::remove_all(scratch_);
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
    Shot Take(const std::string& name) {
        engine::Engine::Step(kFrame);
        fs::path file = out_ / (name + ".png");
        EXPECT_TRUE(engine::Engine::backend()->Screenshot(file)) << file;
        return Shot(file);
    }
    static Vector2 Centre(GameObject* go) { return go->transform()->position().xy(); }

    std::vector<std::string> heard_;
    int observer_ = 0;
    fs::path scratch_, savedRoot_, out_;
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
