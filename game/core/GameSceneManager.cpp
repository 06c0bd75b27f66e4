// The scene router.
#include "game/core/GameSceneManager.h"

#include <string>

#include "engine/Log.h"
#include "game/core/Loading.h"
#include "game/save/DataManager.h"

namespace {

constexpr const char* kLoadingScene = "loading";

// The scene name of a member; empty (and a log line) when the value is no member or no such
// scene is registered.
std::string SceneName(GameDefine::SceneType scene) {
    std::string name(GameDefine::ToName(scene));
    if (name.empty()) {
        engine::Log::Info("scene change to an unknown scene type " +
                          std::to_string(static_cast<int>(scene)) + " ignored");
        return {};
    }
    if (!engine::SceneManager::Has(name)) {
        engine::Log::Info("scene change to unregistered scene " + name + " ignored");
        return {};
    }
    return name;
}

}  // namespace

engine::Ref<GameSceneManager> GameSceneManager::Instance;

void GameSceneManager::Start() {
    Instance = this;
}

void GameSceneManager::SaveProgress() {
    if (DataManager::Instance) DataManager::Instance->SaveData();
}

void GameSceneManager::ChengeScene(GameDefine::SceneType scene) {
    SaveProgress();
    std::string name = SceneName(scene);
    if (name.empty()) return;
    // A held load that was never released stays held: its scene is not wanted any more.
    _held.reset();
    engine::SceneManager::LoadScene(name);
}

void GameSceneManager::LoadAsync(GameDefine::SceneType scene) {
    SaveProgress();
    std::string name = SceneName(scene);
    if (name.empty()) return;
    if (Loading::Instance) Loading::Instance->OpenLoading();
    engine::SceneManager::LoadScene(kLoadingScene);
    aso = engine::SceneManager::LoadSceneAsync(name);
    aso->allowSceneActivation = false;
    _held = aso;
}

void GameSceneManager::AsyncDone() {
    if (!aso) return;
    aso->allowSceneActivation = true;
    if (Loading::Instance) Loading::Instance->CloseLoading();
}

void GameSceneManager::Update() {
    if (!_held) return;
    if (_held->isDone()) {
        _held.reset();
        return;
    }
    if (_held->progress() < 0.9f) return;
    // Loaded in the background: let it in. "loading" is still the active scene here.
    std::shared_ptr<engine::AsyncOperation> op = std::move(_held);
    op->allowSceneActivation = true;
    StartCoroutine(SwitchToHeld(std::move(op)));
}

engine::Routine GameSceneManager::SwitchToHeld(std::shared_ptr<engine::AsyncOperation> op) {
    co_await engine::WaitForEndOfFrame();
    if (op->isDone() || engine::SceneManager::activeSceneName() != kLoadingScene) co_return;
    // With no active scene left, the engine makes the scene it builds next the active one.
    engine::SceneManager::UnloadScene(kLoadingScene);
}
