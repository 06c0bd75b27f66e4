// Screenshots of the letter chart on SDL's offscreen driver: a fresh save, and a save with the
// simple finals, the initials and the compound finals learned. The pictures land in the build
// tree (screenshots/) for a look by eye; the test checks colours that must be there.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/ChartFixture.h"

namespace chart_test {
namespace {

using engine::Color;
using screenshot::Shot;

class ChartScreenshotTest : public ChartWorld {
  protected:
    void SetUp() override {
        std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        Boot(std::move(sdl));
    }
    static Shot Take(const std::string& name) {
        Frames(30);  // the marker breathes; layout and pictures settle
        return screenshot::Save(name);
    }
};

// Relative luminance and contrast ratio of screen colours, as text contrast is measured.
float Luminance(screenshot::Pixel p) {
    auto lin = [](int byte) {
        float v = static_cast<float>(byte) / 255;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(p.r) + 0.7152f * lin(p.g) + 0.0722f * lin(p.b);
}
float Contrast(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

// How much a cell's letter stands out from the cell: the contrast between the grey of the
// letter and the cell's own colour beside the letter (mean luminance at the sides).
float LetterContrast(const Shot& shot, engine::GameObject* cell) {
    engine::Transform* t = cell->transform();
    engine::Rect r = t->rect();
    engine::Affine m = t->LocalToWorld();
    float sum = 0;
    int n = 0;
    for (float fx : {0.2f, 0.8f}) {
        for (float fy : {0.35f, 0.5f, 0.65f}) {
            sum += Luminance(shot.atCanvas(m.Apply({r.x + fx * r.width, r.y + fy * r.height})));
            ++n;
        }
    }
    screenshot::Pixel grey{170, 170, 170, 255};
    return Contrast(Luminance(grey), sum / static_cast<float>(n));
}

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
    // The open letter stands out; the locked ones stay in the background.
    const float open = LetterContrast(shot, CellOf(31));
    for (int id : {32, 1, 41}) {
        EXPECT_GT(open, 1.5f * LetterContrast(shot, CellOf(id))) << id << ", open " << open;
    }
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
    EXPECT_GT(LetterContrast(shot, CellOf(51)), 1.5f * LetterContrast(shot, CellOf(61)));
}

}  // namespace
}  // namespace chart_test
