// Internal state of the engine shared by its parts: loaded scenes, components in creation
// order, routines and the destruction queue. Not for game code.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

namespace engine {

struct RunningRoutine {
    Routine::Handle handle;
    Ref<Component> owner;
    bool done = false;
};

class World {
  public:
    static World& Get();

    std::vector<std::unique_ptr<Scene>> scenes;  // load order; the survivors' scene is kept last
    Scene* active = nullptr;
    Scene* building = nullptr;
    Scene* Persistent();

    std::map<std::string, SceneManager::Builder> builders;
    std::string pendingLoad;
    std::vector<std::shared_ptr<AsyncOperation>> asyncLoads;
    uint64_t scenesBuilt = 0;

    std::vector<Component*> components;  // creation order; null once destroyed
    std::vector<Ref<Component>> pendingStart;
    uint64_t nextCreation = 1;

    std::vector<std::unique_ptr<RunningRoutine>> routines;
    std::vector<Ref<GameObject>> destroyQueue;
    // The roots each SceneManager::HoldScreens held, innermost last.
    std::vector<std::vector<Ref<GameObject>>> screenHolds;
    std::vector<Ref<Component>> componentDestroyQueue;

    // Called by the frame loop.
    void RunStarts();
    void RunRoutines(WaitKind kind);
    void ProcessDestroyQueue();
    void ProcessSceneChanges();
    void StopRoutinesOf(Component* c);
    void CompactComponents();

    void UnloadScene(Scene* s);
    Scene* BuildScene(const std::string& name, bool makeActive);
    void Reset();

    void OnComponentDestroyed(Component* c);
};

void StartRoutine(Component* owner, Routine routine);

}  // namespace engine
