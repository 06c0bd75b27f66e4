// A base for tests that run the app binary on a data folder of their own: progress stored
// there with the app's own save code, a headless run of a play script of tests/scripts, and
// what was stored afterwards read back, raw, deciphered or through the save store.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

namespace game_test {

inline constexpr const char* kProgressKey = "pinyin0";

template <class Base = ::testing::Test>
class AppRunTest : public Base {
  protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = std::filesystem::temp_directory_path() /
               ("pp_app_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(DataDir());
        engine::PlayerPrefs::ResetForTests();
    }
    void TearDown() override {
        engine::Engine::Shutdown();
        engine::PlayerPrefs::ResetForTests();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path DataDir() const { return dir_ / "data"; }

    // Opens the data folder's settings store, lets fill change it, and writes it.
    void Store(const std::function<void()>& fill) {
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(DataDir());
        fill();
        ASSERT_TRUE(engine::PlayerPrefs::Save());
        engine::PlayerPrefs::ResetForTests();
    }
    // Stores data as the app stores its progress; returns the stored text.
    std::string StoreProgress(AllGameData& data) {
        data.Save();
        auto stored = AESEncryption::Md5Encrypt(SaveDocument::Write(data));
        EXPECT_TRUE(stored);
        if (!stored) return {};
        Store([&] { engine::PlayerPrefs::SetString(kProgressKey, *stored); });
        return *stored;
    }

    // Runs the app headless on the data folder with a script of tests/scripts and the
    // options; the exit code, with what it printed in output_.
    int RunApp(const std::string& script, const std::string& options = "--seed 11 --seconds 600") {
        engine::PlayerPrefs::ResetForTests();  // the app holds the folder while it runs
        const std::filesystem::path log = dir_ / "app.log";
        const std::string cmd = std::string("'") + PP_BINARY_DIR + "/pinyin-pets' --headless " +
                                options + " --data-dir '" + DataDir().string() + "' --script '" +
                                PP_SOURCE_DIR + "/tests/scripts/" + script + "' > '" +
                                log.string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream in(log);
        std::stringstream ss;
        ss << in.rdbuf();
        output_ = ss.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The stored progress value as it is in the data folder.
    std::string StoredValue() {
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(DataDir());
        std::string value = engine::PlayerPrefs::GetString(kProgressKey);
        engine::PlayerPrefs::ResetForTests();
        return value;
    }
    // The stored document, deciphered.
    std::string StoredText() {
        auto text = AESEncryption::Md5Decrypt(StoredValue());
        EXPECT_TRUE(text);
        return text.value_or("");
    }
    // The progress stored in the data folder, as the save store loads it.
    const AllGameData& Stored() {
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(DataDir());
        engine::Engine::Init(nullptr);
        engine::GameObject* host = engine::GameObject::Create("Managers");
        store_ = host->AddComponent<DataManager>();
        engine::Engine::Step(1.0f / 60);
        EXPECT_TRUE(store_->loadData) << "the stored progress could not be read";
        return store_->MainData;
    }

    std::filesystem::path dir_;
    std::string output_;
    DataManager* store_ = nullptr;
};

}  // namespace game_test
