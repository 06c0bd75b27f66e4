// A base for game test fixtures: a quiet log, a scratch folder for this process and test
// (opened as the player's prefs when asked), the engine at the reference canvas size, the
// generated assets as the resource root, the app's services loaded as a first scene, log
// listeners and taps; TearDown undoes all of it in order.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ShellLayout.h"
#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayScript.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/GameSceneManager.h"
#include "game/core/SoundManager.h"
#include "game/save/AESEncryption.h"
#include "game/save/DataManager.h"
#include "game/save/SaveDocument.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/PetManeger.h"

namespace game_test {

class GameWorld : public ::testing::Test {
  protected:
    GameWorld() {
        engine::Log::SetQuiet(true);
        engine::Log::ClearLines();
    }

    // An empty folder <temp>/<prefix>-<pid>-<test name> ("/" of a parameterised name as "_"),
    // removed after the test.
    const std::filesystem::path& MakeScratch(const std::string& prefix) {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        scratch_ = std::filesystem::temp_directory_path() /
                   (prefix + "-" + std::to_string(::getpid()) + "-" + test);
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
        return scratch_;
    }
    // The player's prefs in folder, closed after the test.
    void OpenPrefs(const std::filesystem::path& folder) {
        engine::PlayerPrefs::ResetForTests();
        engine::PlayerPrefs::Open(folder);
        prefsOpened_ = true;
    }
    // A scratch folder as above, opened as the player's prefs.
    void OpenScratchSave(const std::string& prefix) { OpenPrefs(MakeScratch(prefix)); }
    const std::filesystem::path& scratch() const { return scratch_; }

    // The engine on backend (headless when null) with a 1920 x 1080 window.
    static void StartEngine(std::unique_ptr<engine::Backend> backend = nullptr,
                            const std::string& title = "test") {
        engine::Engine::Init(std::move(backend));
        ASSERT_TRUE(engine::Engine::backend()->Init(1920, 1080, title));
    }

    // Pictures, sounds and content from root (the build tree's generated assets unless told),
    // with the caches emptied; the old root comes back after the test.
    void UseAssets(const std::filesystem::path& root = PP_BINARY_DIR "/assets") {
        if (!assetsSet_) savedRoot_ = engine::Resources::Root();
        assetsSet_ = true;
        engine::Resources::SetRoot(root);
        engine::Resources::ClearCaches(true);
    }

    // A first scene "boot" that builds the Managers object with the services; loads it and
    // runs its first frame.
    static void LoadServices() {
        engine::SceneManager::Register("boot", [] { shell::BuildManagers(); });
        engine::SceneManager::LoadSceneImmediate("boot");
        engine::Engine::Step(1.0f / 60.0f);
        ASSERT_NE(DataManager::Instance, nullptr);
    }

    // An object "Managers" that survives scene changes, with the save store, the catalogue, the
    // sound service, the writing service and the pet catalogue (and the scene router when
    // asked); they start on the next frame.
    static engine::GameObject* AddGameServices(bool withRouter = false) {
        engine::GameObject* managers = engine::GameObject::Create("Managers");
        engine::GameObject::DontDestroyOnLoad(managers);
        managers->AddComponent<DataManager>();
        managers->AddComponent<AlphabetManeger>();
        managers->AddComponent<SoundManager>();
        managers->AddComponent<LetterWrite>();
        managers->AddComponent<PetManeger>();
        if (withRouter) managers->AddComponent<GameSceneManager>();
        return managers;
    }

    // A press and a release at a screen point, a frame each, as a finger taps.
    static void TapAt(engine::Vector2 screen) {
        engine::Input::Push({engine::InputEvent::Type::PointerDown, screen});
        engine::Engine::Step(1.0f / 60.0f);
        engine::Input::Push({engine::InputEvent::Type::PointerUp, screen});
        engine::Engine::Step(1.0f / 60.0f);
    }
    // A tap at the centre of the object.
    static void Tap(engine::GameObject* go) {
        ASSERT_NE(go, nullptr);
        TapAt(engine::PlayScript::ScreenCentreOf(go));
    }
    // A tap at the centre of the topmost active object of that name.
    static void Tap(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        ASSERT_NE(go, nullptr) << name;
        TapAt(engine::PlayScript::ScreenCentreOf(go));
    }

    // The star total of the progress the settings store holds, read back as the next start
    // reads it, once the saves on their way are on disk; -1 when nothing readable is stored.
    static int StoredStars() {
        if (DataManager::Instance) DataManager::Instance->FinishSaves();
        const std::string key = "pinyin0";
        if (!engine::PlayerPrefs::HasKey(key)) return -1;
        std::string error;
        const auto text = AESEncryption::Md5Decrypt(engine::PlayerPrefs::GetString(key), &error);
        AllGameData stored;
        if (!text || !SaveDocument::Read(*text, stored, error)) return -1;
        stored.AddAllData();
        stored.GetData();
        return stored.StarNum.DataInt();
    }

    // Hears every log event (kind, text) from now until the test ends.
    void Listen(engine::Log::Observer fn) { observers_.push_back(engine::Log::AddObserver(fn)); }

    void TearDown() override {
        for (int id : observers_) engine::Log::RemoveObserver(id);
        engine::Engine::Shutdown();
        engine::Application::ResetForTests();
        if (prefsOpened_) engine::PlayerPrefs::ResetForTests();
        if (assetsSet_) {
            engine::Resources::ClearCaches(true);
            engine::Resources::SetRoot(savedRoot_);
        }
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
    }

  private:
    std::filesystem::path scratch_;
    std::filesystem::path savedRoot_;
    bool prefsOpened_ = false;
    bool assetsSet_ = false;
    std::vector<int> observers_;
};

}  // namespace game_test
