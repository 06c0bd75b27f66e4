// Transforms: local and world position, scale and rotation, the rectangle of a RectTransform
// from its anchors, pivot and size, and the hierarchy seen from the transform.
#include "engine/GameObject.h"

#include <cmath>

#include "engine/World.h"

namespace engine {

// Places an object by its anchored offset, pivot, anchors and size, and turns that into local and
// world coordinates. Sizes and anchor points are computed from the parent on each call instead of
// being cached, so a change higher up shows at the next query. LocalMatrix combines position,
// rotation and scale, LocalToWorld chains it up the parents, and the world setters and hit tests
// use the inverse of that chain. The hierarchy calls are handed on to the owning GameObject.
const std::shared_ptr<int>& Transform::aliveToken() const {
    return owner_->aliveToken();
}

// The point in the parent's space that anchored_ is measured from: the pivot's share of the way
// between the two anchors. With a parent 200 wide and centred on its pivot, pr.x is -100; anchors
// 0 and 1 with pivot 0.5 give ax 0.5 and a reference x of 0.
Vector2 Transform::AnchorReference() const {
    const GameObject* p = owner_->parent();
    if (!p) return {0, 0};
    Rect pr = p->transform()->rect();
    float ax = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
    float ay = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
    return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

Vector3 Transform::localPosition() const {
    Vector2 ref = AnchorReference();
    return {anchored_.x + ref.x, anchored_.y + ref.y, z_};
}

// Stores the offset from the anchor reference, not the position itself. A later change of the
// anchors, the pivot or the parent's size therefore moves localPosition while anchored_ stays the
// same.
void Transform::SetLocalPosition(Vector3 p) {
    Vector2 ref = AnchorReference();
    anchored_ = {p.x - ref.x, p.y - ref.y};
    z_ = p.z;
}

void Transform::Stretch() {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
    anchored_ = {0, 0};
}

// The anchors' span takes a share of the parent's size and sizeDelta_ is added to it: parent width
// 200, anchors 0.25 and 0.75 and a delta of 10 give 110. Recurses up to the root.
Vector2 Transform::size() const {
    const GameObject* p = owner_->parent();
    Vector2 ps = p ? p->transform()->size() : Vector2();
    return {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

// In the transform's own space, where the pivot is the origin: size 100 by 40 with a centred pivot
// gives -50, -20, 100, 40.
Rect Transform::rect() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Affine Transform::LocalMatrix() const {
    Vector3 lp = localPosition();
    float rad = euler_.z * kDeg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    // Turns about y or x are reduced to mirroring: past a quarter turn the axis flips, with no
    // foreshortening before that. The tolerance keeps a turn of exactly 90 degrees, whose cosine
    // may round to just below zero, from flipping.
    float flip = std::cos(euler_.y * kDeg2Rad) < -1e-4f ? -1.0f : 1.0f;
    float flipY = std::cos(euler_.x * kDeg2Rad) < -1e-4f ? -1.0f : 1.0f;
    float sx = scale_.x * flip, sy = scale_.y * flipY;
    return {cs * sx, sn * sx, -sn * sy, cs * sy, lp.x, lp.y};
}

Affine Transform::LocalToWorld() const {
    Affine m = LocalMatrix();
    for (const GameObject* g = owner_->parent(); g; g = g->parent()) {
        // The parent's matrix goes on the left, so a point passes through the nearest transform
        // first and the root last.
        m = g->transform()->LocalMatrix() * m;
    }
    return m;
}

Vector3 Transform::position() const {
    const GameObject* p = owner_->parent();
    Vector3 lp = localPosition();
    if (!p) return lp;
    Vector2 w = p->transform()->LocalToWorld().Apply(lp.xy());
    return {w.x, w.y, lp.z + p->transform()->position().z};
}

void Transform::SetPosition(Vector3 world) {
    const GameObject* p = owner_->parent();
    if (!p) {
        SetLocalPosition(world);
        return;
    }
    Affine inv;
    // A parent scaled to zero has no inverse, so the object stays where it is.
    if (!p->transform()->LocalToWorld().Invert(inv)) return;
    Vector2 l = inv.Apply(world.xy());
    SetLocalPosition({l.x, l.y, world.z - p->transform()->position().z});
}

// On failure local is left untouched, so check the result before using it.
bool Transform::WorldToLocal(Vector2 world, Vector2& local) const {
    Affine inv;
    if (!LocalToWorld().Invert(inv)) return false;
    local = inv.Apply(world);
    return true;
}

// The point is brought into local space instead of the rectangle into world space, so the test
// also holds for rotated and mirrored objects.
bool Transform::ContainsWorldPoint(Vector2 world) const {
    Vector2 l;
    if (!WorldToLocal(world, l)) return false;
    return rect().Contains(l);
}

Transform* Transform::parent() const {
    return owner_->parent() ? owner_->parent()->transform() : nullptr;
}
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner_->SetParent(parent ? parent->gameObject() : nullptr, worldPositionStays);
}
int Transform::childCount() const {
    return owner_->childCount();
}
Transform* Transform::GetChild(int index) const {
    GameObject* c = owner_->child(index);
    return c ? c->transform() : nullptr;
}
int Transform::GetSiblingIndex() const {
    return owner_->siblingIndex();
}
void Transform::SetSiblingIndex(int index) {
    owner_->SetSiblingIndex(index);
}
void Transform::SetAsLastSibling() {
    owner_->SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    owner_->SetSiblingIndex(0);
}
Transform* Transform::Find(const std::string& name) const {
    GameObject* c = owner_->FindChild(name);
    return c ? c->transform() : nullptr;
}

}  // namespace engine
