// The screen's size in pixels and its mapping onto the reference canvas.
#include "engine/Screen.h"

#include <algorithm>

namespace engine {

namespace {
int gWidth = 1920;
int gHeight = 1080;
}  // namespace

int Screen::width() {
    return gWidth;
}
int Screen::height() {
    return gHeight;
}
void Screen::SetSize(int w, int h) {
    gWidth = std::max(1, w);
    gHeight = std::max(1, h);
}
float Screen::scale() {
    return std::min(gWidth / kReferenceWidth, gHeight / kReferenceHeight);
}
Vector2 Screen::ScreenToCanvas(Vector2 px) {
    float s = scale();
    return {(px.x - gWidth / 2.0f) / s, (gHeight / 2.0f - px.y) / s};
}
Vector2 Screen::CanvasToScreen(Vector2 c) {
    float s = scale();
    return {c.x * s + gWidth / 2.0f, gHeight / 2.0f - c.y * s};
}

}  // namespace engine
