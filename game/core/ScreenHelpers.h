// Small helpers every screen uses: the click sound, a spoken clip, the sound service, and
// letting touches pass through a picture.
#pragma once

#include <string>

#include "engine/GameObject.h"

class SoundManager;

namespace screen {

// The sound service, or null while none runs.
SoundManager* Sound();
// The click sound; nothing without a sound service.
void Click();
// Plays the named clip once; nothing without a sound service.
void Say(const std::string& clip);
// Stops every graphic of the subtree from catching touches, so that what lies under it gets
// them.
void PassTouchesThrough(engine::GameObject* go);

}  // namespace screen
