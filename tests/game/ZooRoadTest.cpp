// The zoo end to end: the app binary walks a play script through the hall and the zoo on a
// data folder prepared with the app's own save code, and the stored progress is then read
// back through the save store.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/save/AESEncryption.h"
#include "game/save/AllGameData.h"
#include "game/save/DataManager.h"
#include "game/save/SaveDocument.h"

namespace {

namespace fs = std::filesystem;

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

class ZooRoadTest : public ::testing::TestWithParam<Road> {
  protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        dir_ = fs::temp_directory_path() /
               ("pp_zoo_road_" + std::to_string(::getpid()) + "_" + GetParam().script);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::PlayerPrefs::ResetForTests();
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::PlayerPrefs::ResetForTests();
        fs::remove_all(dir_);
    }

    void Prepare(const Road& road) {
        AllGameData data;
        data.AddAllData();
        data.StarNum.SetIntValue(road.stars);
        for (const auto& [name, level] : road.owned) data.PetName.AddKeyValue(name, level);
        data.PetName.ChangeValue(std::string(road.chosen));
        data.Save();
        auto stored = AESEncryption::Md5Encrypt(SaveDocument::Write(data));
        ASSERT_TRUE(stored);
        engine::PlayerPrefs::Open(dir_ / "data");
        engine::PlayerPrefs::SetString("pinyin0", *stored);
        ASSERT_TRUE(engine::PlayerPrefs::Save());
        engine::PlayerPrefs::ResetForTests();
    }

    int RunApp(const std::string& script) {
        fs::path log = dir_ / "app.log";
        std::string cmd = std::string("'") + PP_BINARY_DIR +
                          "/pinyin-pets' --headless --seed 5 --seconds 120 --data-dir '" +
                          (dir_ / "data").string() + "' --script '" + PP_SOURCE_DIR +
                          "/tests/scripts/" + script + "' > '" + log.string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        std::ifstream in(log);
        std::stringstream ss;
        ss << in.rdbuf();
        output_ = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const AllGameData& Stored() {
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(dir_ / "data");
        engine::Engine::Init(nullptr);
        engine::GameObject* host = engine::GameObject::Create("Managers");
        store_ = host->AddComponent<DataManager>();
        engine::Engine::Step(1.0f / 60);
        EXPECT_TRUE(store_->loadData) << "the stored progress could not be read";
        return store_->MainData;
    }

    fs::path dir_;
    std::string output_;
    DataManager* store_ = nullptr;
};

TEST_P(ZooRoadTest, StoresWhatTheChildBought) {
    const Road& road = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare(road));
    ASSERT_EQ(RunApp(std::string(road.script) + ".play"), 0) << output_;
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
