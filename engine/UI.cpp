// The UI layer: screen mapping, layout groups, draw order, hit testing and colours.
#include "engine/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"
#include "engine/World.h"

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

void Canvas::Awake() {
    Transform* t = transform();
    t->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    t->SetPivot({0.5f, 0.5f});
    t->SetSizeDelta({Screen::kReferenceWidth, Screen::kReferenceHeight});
}

void Image::SetNativeSize() {
    if (!sprite) return;
    Transform* t = transform();
    t->SetSizeDelta(sprite->size());
}

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    auto copy = listeners_;  // a listener may change the list
    for (auto& fn : copy) {
        if (fn) fn();
    }
}

unsigned EventTrigger::PointerHandlers() const {
    unsigned m = 0;
    if (onPointerDown) m |= kPointerDown;
    if (onPointerUp) m |= kPointerUp;
    if (onPointerClick) m |= kPointerClick;
    if (onPointerExit) m |= kPointerExit;
    if (onPointerEnter) m |= kPointerEnter;
    if (onBeginDrag) m |= kBeginDrag;
    if (onDrag) m |= kDrag;
    if (onEndDrag) m |= kEndDrag;
    return m;
}

namespace {
// The children a layout places: active ones not on their way out.
bool Placed(const std::unique_ptr<GameObject>& c) {
    return c->activeSelf() && !c->destroyed();
}
}  // namespace

void HorizontalLayoutGroup::Apply() {
    const auto& children = gameObject()->children();
    size_t count = 0;
    float total = 0;
    for (const auto& k : children) {
        if (!Placed(k)) continue;
        ++count;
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
        cols = static_cast<int>(std::floor((r.width + spacing.x) / (cellSize.x + spacing.x)));
        cols = std::max(1, cols);
    }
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
        float cy = top - row * (cellSize.y + spacing.y) - cellSize.y * (1 - t->pivot().y);
        t->SetLocalPosition({cx, cy, t->localPosition().z});
    }
}

Rect BoxCollider2D::WorldRect() const {
    Affine m = transform()->LocalToWorld();
    Vector2 c = m.Apply(offset);
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    float w = size.x * sx, h = size.y * sy;
    return {c.x - w / 2, c.y - h / 2, w, h};
}

namespace ui {
namespace {

void PreOrder(GameObject* go, std::vector<GameObject*>& out) {
    if (!go->activeSelf()) return;
    out.push_back(go);
    for (auto& c : go->children()) PreOrder(c.get(), out);
}

void LayoutTree(GameObject* go) {
    if (!go->activeSelf()) return;
    for (auto& c : go->components()) {
        if (c->Is(Component::kLayoutKind) && c->enabled())
            static_cast<LayoutGroup*>(c.get())->Apply();
    }
    for (auto& c : go->children()) LayoutTree(c.get());
}

int SortingOrder(const GameObject* root) {
    for (auto& c : root->components()) {
        if (auto* canvas = dynamic_cast<const Canvas*>(c.get())) return canvas->sortingOrder;
    }
    return 0;
}

}  // namespace

std::vector<GameObject*> DrawOrder() {
    std::vector<GameObject*> out;
    DrawOrder(out);
    return out;
}

void DrawOrder(std::vector<GameObject*>& out) {
    static std::vector<std::pair<int, GameObject*>> roots;  // kept for its room
    roots.clear();
    out.clear();
    for (const auto& s : World::Get().scenes) {
        for (auto& r : s->roots()) roots.emplace_back(SortingOrder(r.get()), r.get());
    }
    // Stable by sorting order: an insertion sort of the few roots, which needs no buffer.
    for (size_t i = 1; i < roots.size(); ++i) {
        for (size_t j = i; j > 0 && roots[j - 1].first > roots[j].first; --j) {
            std::swap(roots[j - 1], roots[j]);
        }
    }
    for (auto& [order, r] : roots) PreOrder(r, out);
}

void LayoutAll() {
    for (const auto& s : World::Get().scenes) {
        for (auto& r : s->roots()) LayoutTree(r.get());
    }
}

GameObject* HitTest(Vector2 canvasPoint) {
    static std::vector<GameObject*> order;  // kept for its room
    DrawOrder(order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* go = *it;
        for (auto& c : go->components()) {
            if (!c->Is(Component::kGraphicKind)) continue;
            auto* g = static_cast<Graphic*>(c.get());
            if (!g->raycastTarget || !g->enabled()) continue;
            if (go->transform()->ContainsWorldPoint(canvasPoint)) return go;
            break;
        }
    }
    return nullptr;
}

void SetImagesColor(GameObject* root, Color c, bool keepAlpha, GameObject* except) {
    if (!root) return;
    for (auto* img : root->GetComponentsInChildren<Image>()) {
        if (img->gameObject() == except) continue;
        Color n = c;
        if (keepAlpha) n.a = img->color.a;
        img->color = n;
    }
}

}  // namespace ui

GameObject* GameObject::Find(const std::string& name) {
    auto order = ui::DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if ((*it)->name() == name && (*it)->activeInHierarchy()) return *it;
    }
    return nullptr;
}

}  // namespace engine
