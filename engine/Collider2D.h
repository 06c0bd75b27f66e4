// 2D trigger areas, found by the frame loop when one enters another.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

// 2D trigger area (axis-aligned box in world space) with the object's tag.
class BoxCollider2D : public Component {
  public:
    Vector2 size{100, 100};
    Vector2 offset{0, 0};
    bool isTrigger = true;
    Rect WorldRect() const;
};

}  // namespace engine
