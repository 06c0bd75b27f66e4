// The scene router: every change of screen goes through it, saving progress first; a
// background load behind the loading overlay for heavy screens.
#pragma once

#include <memory>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "game/content/GameDefine.h"

class GameSceneManager : public engine::Component {
  public:
    // The single router, set when it starts; reads as null once that router goes away.
    static engine::Ref<GameSceneManager> Instance;

    // The last background load started by LoadAsync, its activation held; null before the
    // first one.
    std::shared_ptr<engine::AsyncOperation> aso;

    void Start() override;
    // Releases a held load as soon as it has finished loading in the background.
    void Update() override;

    // Saves progress, then loads the scene of that name in place of every loaded scene (at
    // the end of the frame).
    void ChengeScene(GameDefine::SceneType scene);
    // Saves progress, shows the overlay, loads "loading" in place of every loaded scene and
    // starts loading the named scene in the background with its activation held.
    void LoadAsync(GameDefine::SceneType scene);
    // Releases the held load and hides the overlay; nothing before the first LoadAsync.
    void AsyncDone();

  private:
    static void SaveProgress();
    // At the end of the frame in which a held load was released: the "loading" scene goes,
    // so that the destination is built as the active scene.
    engine::Routine SwitchToHeld(std::shared_ptr<engine::AsyncOperation> op);
    // The load that LoadAsync handed over and the router has not yet released.
    std::shared_ptr<engine::AsyncOperation> _held;
};
