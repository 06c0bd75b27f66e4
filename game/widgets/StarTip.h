// The flying reward star, template "prefab/starTip": shared by every screen that pays a star.
#pragma once

#include "engine/Math.h"

namespace widgets {

// The star's size at scale 1, in canvas units.
inline constexpr engine::Vector2 kStarTipSize{120, 120};

}  // namespace widgets

// Registers "prefab/starTip": an object "starTip" with the picture "ui/star" at kStarTipSize
// (a yellow disc when the picture is missing), catching no touches. Registering again
// replaces the builder with the same one, so every screen may call it.
void RegisterStarTipTemplate();
