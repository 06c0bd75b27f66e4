// Screenshots of the letter chart on SDL's offscreen driver: a fresh save, and a save with the
// simple finals, the initials and the compound finals learned. The pictures land in the build
// tree (screenshots/) for a look by eye; the test checks colours that must be there.
#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <cstdlib>
#include <memory>

#include "tests/game/ChartFixture.h"

namespace chart_test {
namespace {

using engine::Color;
using engine::Vector2;

// A screenshot read back as RGBA, addressed in canvas units.
class Shot {
  public:
    explicit Shot(const fs::path& file) {
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> raw(
            IMG_Load(file.string().c_str()), SDL_FreeSurface);
        if (raw) surface_.reset(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    bool ok() const { return surface_ != nullptr; }
    // Pixels of the object's rectangle within tolerance of a colour.
    int Count(GameObject* go, Color c, int tolerance = 20) const {
        engine::Transform* t = go->transform();
        engine::Rect r = t->rect();
        engine::Affine m = t->LocalToWorld();
        Vector2 a = engine::Screen::CanvasToScreen(m.Apply({r.x, r.y + r.height}));
        Vector2 b = engine::Screen::CanvasToScreen(m.Apply({r.x + r.width, r.y}));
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

class ChartScreenshotTest : public ChartWorld {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::unique_ptr<engine::Backend> sdl = engine::MakeSdlBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        Boot(std::move(sdl));
        out_ = fs::path(PP_BINARY_DIR) / "screenshots";
        fs::create_directories(out_);
    }
    Shot Take(const std::string& name) {
        Frames(30);  // the marker breathes; layout and pictures settle
        fs::path file = out_ / (name + ".png");
        EXPECT_TRUE(engine::Engine::backend()->Screenshot(file)) << file;
        return Shot(file);
    }
    fs::path out_;
};

const Color kLetterYellow = Color::Bytes(255, 226, 105);
const Color kLockedLetter = Color::Bytes(170, 170, 170);
const Color kMarkerGold = Color::Bytes(255, 200, 40);

TEST_F(ChartScreenshotTest, FreshSave) {
    OpenChart();
    Shot shot = Take("chart_fresh");
    ASSERT_TRUE(shot.ok());
    EXPECT_GT(shot.Count(CellOf(31), kMarkerGold, 40), 20) << "the marker shows on the open letter";
    EXPECT_GT(shot.Count(CellOf(32), kLockedLetter, 8), 100) << "a locked letter is drawn grey";
    EXPECT_EQ(shot.Count(CellOf(1), kLetterYellow, 8), 0);
}

TEST_F(ChartScreenshotTest, ThreeTypesFinished) {
    // Learn counts that reach every background, and the exams of all three passed.
    LearnTypes(3, {1, 3, 5, 8, 12, 17, 26, 30, 2}, 85, 70);
    Progress().StarNum.SetIntValue(137);
    OpenChart();
    Shot shot = Take("chart_three_types");
    ASSERT_TRUE(shot.ok());
    for (int id : {31, 1, 23, 41, 49}) {
        EXPECT_GT(shot.Count(CellOf(id), kLetterYellow, 8), 100) << "letter " << id;
    }
    EXPECT_GT(shot.Count(CellOf(51), kMarkerGold, 40), 20) << "the next letter is an";
    EXPECT_GT(shot.Count(CellOf(61), kLockedLetter, 8), 100);
}

}  // namespace
}  // namespace chart_test
