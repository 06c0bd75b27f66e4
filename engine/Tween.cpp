// Tween service: eased values advanced once per frame.
#include "engine/Tween.h"

#include <algorithm>

namespace engine {
namespace {

// Holds the running tweens in one list and moves them on by elapsed time. The factory methods wrap
// a setter in a function of eased progress and pass it to Make, which appends the tween; Step then
// ages each one, applies its value, runs its completion and drops the finished ones. Killing only
// sets a flag, and the entry itself goes at the end of a Step.
std::vector<TweenPtr>& All() {
    static std::vector<TweenPtr> tweens;
    return tweens;
}

}  // namespace

// A negative duration becomes 0, which Step treats as finished: the end value is applied on the
// first step that reaches the tween.
TweenPtr Tweens::Make(float duration, std::function<void(float)> apply, GameObject* target) {
    auto t = std::make_shared<Tween>();
    t->duration_ = std::max(0.0f, duration);
    t->apply_ = std::move(apply);
    if (target) {
        // Kept apart from the reference, which turns null once the object is gone. Step needs the
        // flag to tell a lost target from a tween that had none.
        t->hasTarget_ = true;
        t->target_ = Ref<GameObject>(target);
    }
    All().push_back(t);
    return t;
}

// Progress outside 0 to 1 is clamped first. Halfway through, Linear gives 0.5, OutQuad 0.75 and
// OutCubic 0.875, so the Out curves start fast and settle slowly.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
    }
    return t;
}

TweenPtr Tweens::LocalMove(Transform* tr, Vector3 to, float duration) {
    // The start is read when the tween is made, not at its first step.
    Vector3 from = tr->localPosition();
    return Make(
        duration,
        [tr, from, to](float k) {
            tr->SetLocalPosition({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k,
                                  from.z + (to.z - from.z) * k});
        },
        tr->gameObject());
}

namespace {
// One axis of a local position; the other axes stay as they are at every step.
std::function<void(float)> MoveAxis(Transform* tr, float Vector3::*axis, float to) {
    float from = tr->localPosition().*axis;
    return [tr, axis, from, to](float k) {
        // Read afresh at each step, so an x tween and a y tween can run on the same transform
        // without undoing each other.
        Vector3 p = tr->localPosition();
        p.*axis = from + (to - from) * k;
        tr->SetLocalPosition(p);
    };
}
}  // namespace

TweenPtr Tweens::LocalMoveX(Transform* tr, float to, float duration) {
    return Make(duration, MoveAxis(tr, &Vector3::x, to), tr->gameObject());
}

TweenPtr Tweens::LocalMoveY(Transform* tr, float to, float duration) {
    return Make(duration, MoveAxis(tr, &Vector3::y, to), tr->gameObject());
}

TweenPtr Tweens::Float(float from, float to, float duration, std::function<void(float)> setter,
                       GameObject* target) {
    return Make(
        duration,
        [from, to, setter = std::move(setter)](float k) {
            if (setter) setter(from + (to - from) * k);
        },
        target);
}

TweenPtr Tweens::Int(int from, int to, float duration, std::function<void(int)> setter,
                     GameObject* target) {
    return Make(
        duration,
        [from, to, setter = std::move(setter)](float k) {
            // Rounds to the nearest integer, halves away from zero: from 0 to 5 at k 0.5 gives
            // 2.5, hence 3.
            if (setter) setter(static_cast<int>(std::lround(from + (to - from) * k)));
        },
        target);
}

void Tweens::KillTweensOf(GameObject* target) {
    for (auto& t : All()) {
        // Marking instead of erasing keeps the list intact when a tween's own callback calls this
        // during Step.
        if (t->hasTarget_ && t->target_.get() == target) t->killed_ = true;
    }
}

void Tweens::Step(float dt) {
    auto& all = All();
    size_t n = all.size();  // tweens made by completions start next frame
    for (size_t i = 0; i < n; ++i) {
        // Holds its own reference, since a callback may add tweens and make the vector move its
        // elements.
        TweenPtr t = all[i];
        if (t->killed_ || t->completed_) continue;
        if (t->hasTarget_ && !t->target_) {
            t->killed_ = true;
            continue;
        }
        // A held target stops the clock of its tween, which later goes on from the same elapsed
        // time. The lost-target check above must come first, as this line dereferences the target.
        if (t->hasTarget_ && t->target_->heldInHierarchy()) continue;
        t->elapsed_ += dt;
        // a small tolerance: sixty steps of 1/60 s make one second
        float k = t->duration_ <= 0 || t->elapsed_ >= t->duration_ - 1e-5f
                      ? 1.0f
                      : t->elapsed_ / t->duration_;
        if (t->apply_) t->apply_(Evaluate(t->ease_, k));
        // The setter just called may have killed this tween; its completion must then not run.
        if (k >= 1.0f && !t->killed_) {
            // Set before the callback, so that the tween already reads as inactive inside it.
            t->completed_ = true;
            if (t->onComplete_) t->onComplete_();
        }
    }
    std::erase_if(all, [](const TweenPtr& t) { return t->killed_ || t->completed_; });
}

size_t Tweens::ActiveCount() {
    size_t n = 0;
    for (auto& t : All()) n += t->active() ? 1 : 0;
    return n;
}

// Drops the tweens where they stand, without a last value or a completion.
void Tweens::Clear() {
    All().clear();
}

}  // namespace engine
