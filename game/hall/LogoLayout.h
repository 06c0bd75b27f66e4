// The start screen's layout (scene "logo"): a picture, the title and the notice shown before
// the hall opens.
#pragma once

#include "engine/Math.h"

namespace hall {

// The start screen's sky, behind all of it: the window shows it before the screen is built.
inline constexpr engine::Color kStartGround = engine::Color::Bytes(206, 236, 250);

// Name of the notice, which tests reach.
inline constexpr const char* kNotice = "jkzg";

// Builds the start screen into the scene being built, with its controller.
void BuildLogoScene();

}  // namespace hall
