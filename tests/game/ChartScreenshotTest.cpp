// Screenshots of the letter chart on SDL's offscreen driver: a fresh save, and a save with the
// simple finals, the initials and the compound finals learned. The pictures land in the build
// tree (screenshots/) for a look by eye; the test checks colours that must be there.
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
