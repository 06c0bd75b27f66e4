// The screen and its mapping onto the reference canvas.
#pragma once

#include "engine/Math.h"

namespace engine {

// The screen and its mapping onto the 1920 x 1080 reference canvas (scaled to fit and
// letterboxed).
class Screen {
  public:
    static constexpr float kReferenceWidth = 1920;
    static constexpr float kReferenceHeight = 1080;
    static int width();
    static int height();
    static void SetSize(int w, int h);
    static float scale();  // pixels per canvas unit
    static Vector2 ScreenToCanvas(Vector2 screenPx);
    static Vector2 CanvasToScreen(Vector2 canvas);
};

}  // namespace engine
