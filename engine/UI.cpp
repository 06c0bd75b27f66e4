// The UI layer: canvases, images, buttons, event triggers, trigger areas, draw order, hit
// testing and colours.
#include "engine/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"
#include "engine/World.h"

namespace engine {
// Sets up canvases, reports which pointer events an object handles, and walks the loaded scenes
// for layout, drawing and hit testing. DrawOrder sorts the roots by their canvas order and
// flattens each tree with parents before children. HitTest and GameObject::Find read that same
// list backwards, so what is drawn last is found first. Inactive objects are left out together
// with all that hangs below them.
void Canvas::Awake() {
    Transform* t = transform();
    // Equal anchors span nothing of a parent, so the size delta set below is the full size.
    t->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    t->SetPivot({0.5f, 0.5f});
    t->SetSizeDelta({Screen::kReferenceWidth, Screen::kReferenceHeight});
}

// Sets the size delta only, so the result is the sprite's own size when the anchors coincide;
// stretched anchors add their span to it.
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

// Sets a bit for each callback that is filled in, so a caller can see which events this object
// takes without calling any of them.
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

Rect BoxCollider2D::WorldRect() const {
    Affine m = transform()->LocalToWorld();
    Vector2 c = m.Apply(offset);
    // The lengths of the matrix's two axes give the scale without rotation or sign. With a quarter
    // turn and scale 2, a is 0 and b is 2, so sx is 2 and a width of 20 becomes 40. The box stays
    // axis-aligned around the transformed centre.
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

// A parent's groups run before its children are visited, so a nested group works from the place
// and size its parent has just given it.
void LayoutTree(GameObject* go) {
    if (!go->activeSelf()) return;
    for (auto& c : go->components()) {
        if (c->Is(Component::kLayoutKind) && c->enabled())
            static_cast<LayoutGroup*>(c.get())->Apply();
    }
    for (auto& c : go->children()) LayoutTree(c.get());
}

// Looks at the root's own components only; a canvas further down does not affect the order, and a
// root without one counts as 0.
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
        // The strict comparison keeps equal orders in scene and root order: for 0, 5, 0 the last
        // root moves ahead of the 5 but stays behind the first 0.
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
            // One graphic that takes raycasts decides for the whole object, as the others would be
            // tested against the same rectangle.
            break;
        }
    }
    return nullptr;
}

// The exception covers that one object only; images below it are still coloured.
void SetImagesColor(GameObject* root, Color c, bool keepAlpha, GameObject* except) {
    if (!root) return;
    root->ForEachComponentInChildren<Image>([&](Image* img) {
        if (img->gameObject() == except) return;
        Color n = c;
        if (keepAlpha) n.a = img->color.a;
        img->color = n;
    });
}

void CollectPictures(const GameObject* root, std::vector<TexturePtr>& out) {
    if (!root) return;
    root->ForEachComponentInChildren<Image>(
        [&](Image* img) {
            // The material's texture wins over the sprite's. A picture shown by several images is
            // appended once for each.
            TexturePtr t = img->material ? img->material->mainTexture() : nullptr;
            if (!t && img->sprite) t = img->sprite->texture;
            if (t) out.push_back(std::move(t));
        },
        true);
}

}  // namespace ui

GameObject* GameObject::Find(const std::string& name) {
    auto order = ui::DrawOrder();
    // Among active objects of the same name, the one drawn last is returned.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if ((*it)->name() == name && (*it)->activeInHierarchy()) return *it;
    }
    return nullptr;
}

}  // namespace engine
