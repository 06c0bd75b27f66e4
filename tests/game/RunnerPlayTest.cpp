// The runner game end to end: the app binary plays tests/scripts/runner_run.play with a fixed
// seed on a save prepared with the app's own save code (the puppy chosen, the finals finished,
// 50 stars), and the stored progress is then read back through the save store.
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

// What the seeded run collects (the script checks the same figure on the screen).
constexpr int kCollected = 12;

class RunnerPlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        dir_ = fs::temp_directory_path() / ("pp_runner_play_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::PlayerPrefs::ResetForTests();
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::PlayerPrefs::ResetForTests();
        fs::remove_all(dir_);
    }

    void Prepare() {
        AllGameData data;
        data.AddAllData();
        for (int id = 31; id <= 36; ++id) data.AlphabetLearn.AddKeyValue(std::to_string(id), 1);
        data.LastLearnLetter.SetIntValue(36);
        data.AlphabetLearnType.AddKeyValue("单韵母", 80);
        data.PetName.AddKeyValue("puppy", 1);
        data.PetName.ChangeValue(std::string("puppy"));
        data.StarNum.SetIntValue(50);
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
                          "/pinyin-pets' --headless --seed 22 --seconds 600 --data-dir '" +
                          (dir_ / "data").string() + "' --script '" + PP_SOURCE_DIR +
                          "/tests/scripts/" + script + "' > '" + log.string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        std::ifstream in(log);
        std::stringstream ss;
        ss << in.rdbuf();
        output_ = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int32_t StoredStars() {
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(dir_ / "data");
        engine::Engine::Init(nullptr);
        engine::GameObject* host = engine::GameObject::Create("Managers");
        auto* store = host->AddComponent<DataManager>();
        engine::Engine::Step(1.0f / 60);
        EXPECT_TRUE(store->loadData) << "the stored progress could not be read";
        return store->MainData.StarNum.DataInt();
    }

    fs::path dir_;
    std::string output_;
};

TEST_F(RunnerPlayTest, ASeededRunBanksEveryLetterCollected) {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    ASSERT_EQ(RunApp("runner_run.play"), 0) << output_;
    EXPECT_GT(kCollected, 0);
    EXPECT_EQ(StoredStars(), 50 + kCollected);
}

}  // namespace
