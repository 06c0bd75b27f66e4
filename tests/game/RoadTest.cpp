// The learning road end to end: the app binary walks a play script (chart, lesson, drag game,
// chart again) on a data folder, and the stored progress is then read back through the save
// store. One road starts from a fresh save; the other from a save prepared with the app's own
// save code, in which the finals are finished and their exam passed, so that the first initial
// is open.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

constexpr const char* kSaveKey = "pinyin0";

class RoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("pp_road_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::PlayerPrefs::ResetForTests();
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::PlayerPrefs::ResetForTests();
        fs::remove_all(dir_);
    }

    // Runs the app on the data folder with a script of tests/scripts; the exit code, with
    // what it printed in output.
    int RunApp(const std::string& script) {
        fs::path log = dir_ / "app.log";
        std::string cmd = std::string("'") + PP_BINARY_DIR +
                          "/pinyin-pets' --headless --seed 11 --seconds 600" + " --data-dir '" +
                          (dir_ / "data").string() + "' --script '" + PP_SOURCE_DIR +
                          "/tests/scripts/" + script + "' > '" + log.string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        std::ifstream in(log);
        std::stringstream ss;
        ss << in.rdbuf();
        output_ = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The progress stored in the data folder, as the save store loads it.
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

    static int32_t Learned(const AllGameData& data, int id) {
        int32_t n = 0;
        data.AlphabetLearn.GetIntListByName(std::to_string(id), n);
        return n;
    }

    fs::path dir_;
    std::string output_;
    DataManager* store_ = nullptr;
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
        fs::remove_all(dir_ / "data");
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
        data.Save();
        auto stored = AESEncryption::Md5Encrypt(SaveDocument::Write(data));
        ASSERT_TRUE(stored);
        engine::PlayerPrefs::Open(dir_ / "data");
        engine::PlayerPrefs::SetString(kSaveKey, *stored);
        ASSERT_TRUE(engine::PlayerPrefs::Save());
        engine::PlayerPrefs::ResetForTests();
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
