// Layout groups: components that place their object's children once a frame before drawing.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

// A component that places its object's children, once a frame before drawing.
class LayoutGroup : public Component {
  public:
    LayoutGroup() { kinds_ |= kLayoutKind; }
    virtual void Apply() = 0;
};

// Lays out the active children left to right, centred, at their own sizes and scales.
class HorizontalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    void Apply() override;
};

// Lays out the active children in cells of cellSize, row by row from the upper left, a
// fixed number of columns (0: as many as fit), centred horizontally; sets each child's size.
class GridLayoutGroup : public LayoutGroup {
  public:
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    int columns = 0;
    void Apply() override;
};

}  // namespace engine
