// The runner game end to end: the app binary plays tests/scripts/runner_run.play with a fixed
// seed on a save prepared with the app's own save code (the puppy chosen, the finals finished,
// 50 stars), and the stored progress is then read back through the save store.
#include <gtest/gtest.h>

#include <string>

#include "game/save/AllGameData.h"
#include "tests/game/AppRun.h"

namespace {

// What the seeded run collects (the script checks the same figure on the screen).
constexpr int kCollected = 12;

class RunnerPlayTest : public game_test::AppRunTest<> {
  protected:
    void Prepare() {
        AllGameData data;
        data.AddAllData();
        for (int id = 31; id <= 36; ++id) data.AlphabetLearn.AddKeyValue(std::to_string(id), 1);
        data.LastLearnLetter.SetIntValue(36);
        data.AlphabetLearnType.AddKeyValue("单韵母", 80);
        data.PetName.AddKeyValue("puppy", 1);
        data.PetName.ChangeValue(std::string("puppy"));
        data.StarNum.SetIntValue(50);
        ASSERT_FALSE(StoreProgress(data).empty());
    }
};

TEST_F(RunnerPlayTest, ASeededRunBanksEveryLetterCollected) {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    ASSERT_EQ(RunApp("runner_run.play", "--seed 22 --seconds 600"), 0) << output_;
    EXPECT_GT(kCollected, 0);
    EXPECT_EQ(Stored().StarNum.DataInt(), 50 + kCollected);
}

TEST_F(RunnerPlayTest, TheQuitDialogHoldsTheRunStill) {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    ASSERT_EQ(RunApp("runner_quit_hold.play", "--seed 22 --seconds 600"), 0) << output_;
}

}  // namespace
