// The start screen's layout (scene "logo"): a picture, the title and the notice shown before
// the hall opens.
#pragma once

namespace hall {

// Name of the notice, which tests reach.
inline constexpr const char* kNotice = "jkzg";

// Builds the start screen into the scene being built, with its controller.
void BuildLogoScene();

}  // namespace hall
