// The zoo end to end: the app binary walks a play script through the hall and the zoo on a
// data folder prepared with the app's own save code, and the stored progress is then read
// back through the save store.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/save/AllGameData.h"
#include "tests/game/AppRun.h"

namespace {

using Levels = std::vector<std::pair<std::string, int32_t>>;

struct Road {
    const char* script;
    int32_t stars;
    Levels owned;
    const char* chosen;
    // What is stored afterwards.
    int32_t starsAfter;
    Levels ownedAfter;
    const char* chosenAfter;
};

class ZooRoadTest : public game_test::AppRunTest<::testing::TestWithParam<Road>> {
  protected:
    void Prepare(const Road& road) {
        AllGameData data;
        data.AddAllData();
        data.StarNum.SetIntValue(road.stars);
        for (const auto& [name, level] : road.owned) data.PetName.AddKeyValue(name, level);
        data.PetName.ChangeValue(std::string(road.chosen));
        ASSERT_FALSE(StoreProgress(data).empty());
    }
};

TEST_P(ZooRoadTest, StoresWhatTheChildBought) {
    const Road& road = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare(road));
    ASSERT_EQ(RunApp(std::string(road.script) + ".play", "--seed 5 --seconds 120"), 0) << output_;
    const AllGameData& data = Stored();
    EXPECT_EQ(data.StarNum.DataInt(), road.starsAfter);
    EXPECT_EQ(data.PetName.DataString(), road.chosenAfter);
    std::vector<std::string> names;
    std::vector<int32_t> levels;
    for (const auto& [name, level] : road.ownedAfter) {
        names.push_back(name);
        levels.push_back(level);
    }
    EXPECT_EQ(data.PetName.StringList(), names);
    EXPECT_EQ(data.PetName.IntList(), levels);
}

INSTANTIATE_TEST_SUITE_P(
    Zoo, ZooRoadTest,
    ::testing::Values(Road{"zoo_buy_puppy", 40, {}, "", 0, {{"puppy", 1}}, "puppy"},
                      Road{"zoo_upgrade",
                           1400,
                           {{"puppy", 1}, {"cat", 4}},
                           "puppy",
                           0,
                           {{"puppy", 1}, {"cat", 5}},
                           "puppy"}),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.script); });

}  // namespace
