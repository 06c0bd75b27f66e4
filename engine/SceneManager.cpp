// The scene manager: builders registered by name, loading in place or in the background,
// unloading, the active scene and the loaded scenes' names.
#include "engine/Scene.h"

#include "engine/Log.h"
#include "engine/World.h"

namespace engine {

// Gives static access to the scene state kept in World. LoadScene and LoadSceneAsync only leave
// requests there, while LoadSceneImmediate has World process them at once. Screen holds form a
// stack in World, and each release undoes the latest hold.
void SceneManager::Register(const std::string& name, Builder builder) {
    World::Get().builders[name] = std::move(builder);
}

bool SceneManager::Has(const std::string& name) {
    return World::Get().builders.count(name) > 0;
}

// There is one slot, so a second request before the first is processed replaces it. The name isn't
// checked here.
void SceneManager::LoadScene(const std::string& name) {
    World::Get().pendingLoad = name;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->name_ = name;
    if (!Has(name)) {
        Log::Info("scene not found: " + name);
        // Marked done though nothing was loaded, so a caller waiting on isDone doesn't wait
        // forever; progress stays 0.
        op->done_ = true;
        return op;
    }
    World::Get().asyncLoads.push_back(op);
    return op;
}

void SceneManager::UnloadScene(const std::string& name) {
    auto& w = World::Get();
    for (auto& s : w.scenes) {
        if (s->name() == name && !s->persistent()) {
            w.UnloadScene(s.get());
            // Leaves at once, since the unload may have changed the list being walked.
            return;
        }
    }
}

void SceneManager::SetActiveScene(const std::string& name) {
    for (auto& s : World::Get().scenes) {
        // An unknown name leaves the active scene as it was; among scenes of the same name the
        // last loaded wins.
        if (s->name() == name) World::Get().active = s.get();
    }
}

std::string SceneManager::activeSceneName() {
    auto* a = World::Get().active;
    return a ? a->name() : std::string();
}

std::vector<std::string> SceneManager::loadedSceneNames() {
    std::vector<std::string> out;
    for (auto& s : World::Get().scenes) {
        if (!s->persistent()) out.push_back(s->name());
    }
    return out;
}

std::vector<Scene*> SceneManager::scenes() {
    std::vector<Scene*> out;
    for (auto& s : World::Get().scenes) out.push_back(s.get());
    return out;
}

uint64_t SceneManager::scenesBuilt() {
    return World::Get().scenesBuilt;
}

void SceneManager::LoadSceneImmediate(const std::string& name) {
    auto& w = World::Get();
    w.pendingLoad = name;
    w.ProcessSceneChanges();
}

namespace {
std::vector<std::vector<Ref<GameObject>>>& ScreenHolds() {
    return World::Get().screenHolds;
}
}  // namespace

void SceneManager::HoldScreens() {
    std::vector<Ref<GameObject>> held;
    for (auto& s : World::Get().scenes) {
        if (s->persistent()) continue;
        for (auto& root : s->roots()) {
            root->Hold();
            held.emplace_back(root.get());
        }
    }
    // Pushed even when empty, so every HoldScreens has its own entry for ReleaseScreens to pop.
    ScreenHolds().push_back(std::move(held));
}

void SceneManager::ReleaseScreens() {
    auto& holds = ScreenHolds();
    if (holds.empty()) return;
    for (auto& root : holds.back()) {
        // Roots destroyed since the hold come back null and are skipped. Scenes loaded after it
        // are not in the list, so they are not released by mistake.
        if (GameObject* go = root.get()) go->Release();
    }
    holds.pop_back();
}

bool SceneManager::screensHeld() {
    return !ScreenHolds().empty();
}

}  // namespace engine
