// The UI layer: canvas, images, texts, buttons, event triggers and layout groups, with
// pointer events hit-tested in draw order. Including it brings in every part.
#pragma once

#include <vector>

#include "engine/Collider2D.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/LayoutGroups.h"
#include "engine/Math.h"
#include "engine/Pointer.h"
#include "engine/Screen.h"

namespace engine {

// The frame loop's passes over the canvases, and a colour helper.
namespace ui {
// Runs layout groups over every loaded scene (the frame loop calls it before drawing).
void LayoutAll();
// The topmost raycast target under a canvas point, in draw order, or null.
GameObject* HitTest(Vector2 canvasPoint);
// Every active object in draw order (pre-order, scenes in draw order, canvases by order).
std::vector<GameObject*> DrawOrder();
// The same into out, whose room is kept (the frame loop's form).
void DrawOrder(std::vector<GameObject*>& out);
// Sets the colour of every active image in the subtree (optionally keeping alpha).
void SetImagesColor(GameObject* root, Color c, bool keepAlpha, GameObject* except = nullptr);
// Appends the pictures the subtree's images show (their material's or their sprite's), hidden
// ones too.
void CollectPictures(const GameObject* root, std::vector<TexturePtr>& out);
}  // namespace ui

}  // namespace engine
