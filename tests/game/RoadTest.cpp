// The learning road end to end: the app binary walks a play script (chart, lesson, drag game,
// chart again) on a data folder, and the stored progress is then read back through the save
// store. One road starts from a fresh save; the other from a save prepared with the app's own
// save code, in which the finals are finished and their exam passed, so that the first initial
// is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/save/AllGameData.h"
#include "tests/game/AppRun.h"

namespace {

namespace fs = std::filesystem;

class RoadTest : public game_test::AppRunTest<> {
  protected:
    static int32_t Learned(const AllGameData& data, int id) {
        int32_t n = 0;
        data.AlphabetLearn.GetIntListByName(std::to_string(id), n);
        return n;
    }
};

TEST_F(RoadTest, TheFirstLessonAndItsDragGameOnAFreshSave) {
    ASSERT_EQ(RunApp("road_final.play"), 0) << output_;
    const AllGameData& data = Stored();
    EXPECT_EQ(data.StarNum.DataInt(), 8);  // one for the lesson, seven from the drag game
    EXPECT_EQ(Learned(data, 31), 1);
    EXPECT_EQ(data.AlphabetLearn.StringList(), std::vector<std::string>{"31"});
    EXPECT_EQ(data.LastLearnLetter.DataInt(), 31);
    EXPECT_EQ(data.LetterSprite.StringList(), std::vector<std::string>{"1"});
}

// A star is the child's from the moment it is earned: leaving the lesson 0.3 s after
// "game/Gold", or quitting through the quit dialog while the drag game's last star flies,
// keeps every star in the stored progress.
TEST_F(RoadTest, LeavingOrQuittingWhileAStarFliesKeepsEveryStar) {
    struct Case {
        const char* script;
        int stars;
    };
    for (const Case& c : {Case{"road_leave_star.play", 1}, Case{"road_quit_last_star.play", 8}}) {
        SCOPED_TRACE(c.script);
        fs::remove_all(DataDir());
        ASSERT_EQ(RunApp(c.script), 0) << output_;
        const AllGameData& data = Stored();
        EXPECT_EQ(data.StarNum.DataInt(), c.stars);
        EXPECT_EQ(Learned(data, 31), 1);
        engine::Engine::Shutdown();
    }
}

TEST_F(RoadTest, TheFirstInitialAfterThePassedExamOfTheFinals) {
    // The finals a to ü (31 to 36) learned once each, the type finished and its exam passed.
    {
        AllGameData data;
        data.AddAllData();
        for (int id = 31; id <= 36; ++id) {
            data.AlphabetLearn.AddKeyValue(std::to_string(id), 1);
            data.LetterSprite.StringListAdd(std::to_string(id - 30));
        }
        data.LastLearnLetter.SetIntValue(36);
        data.AlphabetLearnType.AddKeyValue("单韵母", 80);
        data.StarNum.SetIntValue(20);
        ASSERT_FALSE(StoreProgress(data).empty());
    }
    ASSERT_EQ(RunApp("road_initial.play"), 0) << output_;
    const AllGameData& data = Stored();
    EXPECT_EQ(data.StarNum.DataInt(), 20 + 1 + 7);
    EXPECT_EQ(Learned(data, 1), 1);
    EXPECT_EQ(Learned(data, 31), 1);
    EXPECT_EQ(data.LastLearnLetter.DataInt(), 1);
    EXPECT_EQ(data.AlphabetLearnType.StringList(), std::vector<std::string>{"单韵母"});
    EXPECT_EQ(data.AlphabetLearnType.IntList(), std::vector<int32_t>{80});
}

}  // namespace
