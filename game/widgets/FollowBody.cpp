// FollowBody: the after-frame follow, the turn toward a heading and the touch callback.
#include "game/widgets/FollowBody.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Math.h"

namespace {
constexpr float kModelDepth = -500.0f;
constexpr float kSideEpsilon = 1e-3f;
}  // namespace

void FollowBody::Awake() {
    engine::Ref<FollowBody> self(this);
    afterFrameId_ = engine::Engine::AddAfterFrame([self] {
        if (FollowBody* fb = self.get()) fb->AfterFrame();
    });
}

void FollowBody::OnDestroy() {
    if (afterFrameId_) engine::Engine::RemoveAfterFrame(afterFrameId_);
    afterFrameId_ = 0;
}

void FollowBody::AfterFrame() {
    if (!isActiveAndEnabled()) return;
    engine::GameObject* follow = followObj.get();
    engine::GameObject* target = targetObj.get();
    if (follow && target) {
        follow->transform()->SetPosition(target->transform()->position());
        engine::Vector3 lp = follow->transform()->localPosition();
        follow->transform()->SetLocalPosition({lp.x, lp.y, kModelDepth});
    }
    ShowHeading();
}

void FollowBody::SetRotat(float angle) {
    engine::GameObject* go = gameObject();
    if (!go || go->childCount() < 1) return;
    go->child(0)->transform()->SetLocalEulerAngles({0, angle, 0});
    ShowHeading();
}

void FollowBody::SetCall(ClickCallback callback) {
    clickCall = std::move(callback);
}

void FollowBody::Click() {
    if (!clickCall) return;
    ClickCallback call = clickCall;  // the callback may replace itself
    call(gameObject());
}

bool FollowBody::HeadsLeft(float turnDegrees, bool otherwise) {
    float side = std::sin(turnDegrees * engine::kDeg2Rad);
    if (std::fabs(side) < kSideEpsilon) return otherwise;
    return side < 0;
}

namespace {
bool Mirrors(float turnDegrees) {
    return std::cos(turnDegrees * engine::kDeg2Rad) < -1e-4f;
}
}  // namespace

bool FollowBody::HeadsLeftInModel(float turnDegrees, ArtFacing artFacing) {
    bool left = HeadsLeft(turnDegrees, artFacing == ArtFacing::Left);
    return left != Mirrors(turnDegrees);
}

// The engine mirrors an object whose turn has a negative cosine; a turned 3D model shows its
// side by the sine instead. The mesh (child 1 of the model) takes the difference so that a
// side view faces the way the model is turned, and a front view stays as drawn.
void FollowBody::ShowHeading() {
    engine::GameObject* go = gameObject();
    if (!go || go->childCount() < 1) return;
    engine::GameObject* model = go->child(0);
    if (model->childCount() < 2) return;
    float turn = model->transform()->localEulerAngles().y;
    bool meshMirrored = Mirrors(turn);
    if (artFacing != ArtFacing::Viewer) {
        meshMirrored = HeadsLeftInModel(turn, artFacing) != (artFacing == ArtFacing::Left);
    }
    engine::Transform* mesh = model->child(1)->transform();
    engine::Vector3 e = mesh->localEulerAngles();
    mesh->SetLocalEulerAngles({e.x, meshMirrored ? 180.0f : 0.0f, e.z});
}
