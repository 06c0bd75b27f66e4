// Layout builders of the shell: the long-lived "Managers" object with the services, the
// overlay and the quit dialog, and plain stand-in screens for scenes no screen builds.
#pragma once

#include "engine/GameObject.h"

namespace shell {

// Names of the objects that play scripts and tests reach.
inline constexpr const char* kManagers = "Managers";
inline constexpr const char* kLoadingPanel = "LoadingPanel";
inline constexpr const char* kQuitPanel = "QuitPanel";
inline constexpr const char* kQuitBtn = "QuitBtn";
inline constexpr const char* kCancelBtn = "CancelBtn";
inline constexpr const char* kBackBtn = "BackBtn";

// The "Managers" object, kept across scene changes: save store, catalogue, router, sound
// service, and the children "Loading" (overlay first) and "QuitGame" (dialog first). Made
// once; a later call returns the one that exists.
engine::GameObject* BuildManagers();

// Registers "logo" (the start screen, then the Managers object when there is none yet) and
// a stand-in with a back button to the hall for every other scene the router can open; the
// screens registered after it take their scenes' places.
void RegisterShellScenes();

}  // namespace shell
