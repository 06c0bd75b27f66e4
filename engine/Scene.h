// Scenes: builders registered by name, loaded in place or in the background with activation
// held, a scene of objects that survive scene changes, and the active scene's name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

class Scene {
  public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    bool persistent() const { return persistent_; }

  private:
    friend class World;
    friend class GameObject;
    friend class SceneManager;
    std::string name_;
    bool persistent_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// A scene load running in the background. With activation held it stops at progress 0.9;
// once allowed, the scene is built at the end of a frame and isDone becomes true.
class AsyncOperation {
  public:
    bool allowSceneActivation = true;
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    const std::string& sceneName() const { return name_; }

  private:
    friend class SceneManager;
    friend class World;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    int framesLeft_ = 1;  // frames of "loading" before it is ready
};

class SceneManager {
  public:
    using Builder = std::function<void()>;
    // The builder creates the scene's objects (GameObject::Create with no parent puts them
    // in the scene being built).
    static void Register(const std::string& name, Builder builder);
    static bool Has(const std::string& name);

    // Takes effect at the end of the current frame: every loaded scene (except the
    // survivors) is unloaded and the named scene is built and made active.
    static void LoadScene(const std::string& name);
    // Starts a background load of the named scene, added beside the loaded ones.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static void UnloadScene(const std::string& name);
    static void SetActiveScene(const std::string& name);

    static std::string activeSceneName();
    static std::vector<std::string> loadedSceneNames();
    // Scenes in draw order (load order, survivors last).
    static std::vector<Scene*> scenes();
    // Builds a scene at once (used at start-up and by tests).
    static void LoadSceneImmediate(const std::string& name);
    // Scenes built so far (a new one: its first frame is next).
    static uint64_t scenesBuilt();

    // Holds every object of the loaded scenes but the survivors (GameObject::Hold), for a
    // dialog over whatever screen is shown; ReleaseScreens lets go of what HoldScreens held.
    // Holds nest.
    static void HoldScreens();
    static void ReleaseScreens();
    static bool screensHeld();
};

}  // namespace engine
