// Small helpers every screen uses.
#include "game/core/ScreenHelpers.h"

#include "engine/UI.h"
#include "game/core/SoundManager.h"

namespace screen {

// Looks the sound service up afresh on each call, so Click and Say fall silent when none runs, and
// clears the touch flag on the graphics of a subtree.
SoundManager* Sound() {
    return SoundManager::Instance.get();
}

void Click() {
    if (SoundManager* sound = Sound()) sound->PlayClick();
}

void Say(const std::string& clip) {
    if (SoundManager* sound = Sound()) sound->PlayAudio(clip);
}

void PassTouchesThrough(engine::GameObject* go) {
    if (!go) return;
    for (auto* g : go->GetComponentsInChildren<engine::Graphic>(true)) g->raycastTarget = false;
}

}  // namespace screen
