// Layout builders of the shell: the start screen, the long-lived "Managers" object with the
// services, the overlay and the quit dialog, and plain stand-in screens for the other scenes.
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
inline constexpr const char* kNotice = "jkzg";

// The "Managers" object, kept across scene changes: save store, catalogue, router, sound
// service, and the children "Loading" (overlay first) and "QuitGame" (dialog first). Made
// once; a later call returns the one that exists.
engine::GameObject* BuildManagers();

// The start screen (the "logo" scene): a picture, the title and the hidden notice, plus
// the Managers object when there is none yet.
void BuildLogoScene();

// Registers "logo" and a stand-in for every scene the router can open: the hall with its
// area buttons, the others with a back button to the hall.
void RegisterShellScenes();

}  // namespace shell
