// The layout groups' placing of children: in a centred row, or in a grid of cells.
#include "engine/LayoutGroups.h"

#include <algorithm>
#include <cmath>

#include "engine/UI.h"

namespace engine {

namespace {
// The children a layout places: active ones not on their way out.
bool Placed(const std::unique_ptr<GameObject>& c) {
    return c->activeSelf() && !c->destroyed();
}
}  // namespace

// Works in two passes over the same children: the first sums their scaled widths, the second
// places them from the left end of the centred row. Two children 100 wide with spacing 20 make
// 220, so around centre 0 the row starts at -110 and pivots of 0.5 land at -60 and 60.
void HorizontalLayoutGroup::Apply() {
    const auto& children = gameObject()->children();
    size_t count = 0;
    float total = 0;
    for (const auto& k : children) {
        if (!Placed(k)) continue;
        ++count;
        // The absolute value keeps a child mirrored by a negative scale from narrowing the row.
        total += k->transform()->size().x * std::fabs(k->transform()->localScale().x);
    }
    if (count == 0) return;
    total += spacing * static_cast<float>(count - 1);
    Rect r = transform()->rect();
    float x = r.center().x - total / 2;
    float y = r.center().y;
    for (const auto& k : children) {
        if (!Placed(k)) continue;
        Transform* t = k->transform();
        float w = t->size().x * std::fabs(t->localScale().x);
        float px = x + w * t->pivot().x;
        Vector3 lp = t->localPosition();
        // Shifts the pivot so that the child's middle, not its pivot, lies on the centre line.
        float py = y + (t->pivot().y - 0.5f) * t->size().y * std::fabs(t->localScale().y);
        t->SetLocalPosition({px, py, lp.z});
        x += w + spacing;
    }
}

void GridLayoutGroup::Apply() {
    const auto& children = gameObject()->children();
    const int n = static_cast<int>(std::count_if(children.begin(), children.end(), Placed));
    if (n == 0) return;
    Rect r = transform()->rect();
    int cols = columns;
    if (cols <= 0) {
        // A row has one gap fewer than cells, hence the added spacing: width 320 with cells of 100
        // and spacing 10 gives 330 / 110 = 3 columns.
        cols = static_cast<int>(std::floor((r.width + spacing.x) / (cellSize.x + spacing.x)));
        cols = std::max(1, cols);
    }
    // Fewer children than columns are centred as a short row, while a partly filled last row keeps
    // the left edge of the rows above.
    int usedCols = std::min(cols, n);
    float totalW = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    float left = r.center().x - totalW / 2;
    float top = r.y + r.height;
    int i = 0;
    for (const auto& k : children) {
        if (!Placed(k)) continue;
        int row = i / cols, col = i % cols;
        ++i;
        Transform* t = k->transform();
        t->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        t->SetSizeDelta(cellSize);
        float cx = left + col * (cellSize.x + spacing.x) + cellSize.x * t->pivot().x;
        // Rows go down from the top edge as y grows upwards: with top 200, cells 100 high, no
        // spacing and pivot 0.5, row 1 lies at 50.
        float cy = top - row * (cellSize.y + spacing.y) - cellSize.y * (1 - t->pivot().y);
        t->SetLocalPosition({cx, cy, t->localPosition().z});
    }
}

}  // namespace engine
