// Tweens: local position (both axes or one), float and integer values, with easing,
// completion callbacks and kill. A tween with a target object is killed with it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

enum class Ease { Linear, OutQuad, OutCubic };

float Evaluate(Ease ease, float t);

class Tween : public std::enable_shared_from_this<Tween> {
  public:
    Tween* SetEase(Ease e) {
        ease_ = e;
        return this;
    }
    Tween* OnComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return this;
    }
    // Stops the tween where it is; no completion runs.
    void Kill() { killed_ = true; }
    bool active() const { return !killed_ && !completed_; }
    bool completed() const { return completed_; }
    float elapsed() const { return elapsed_; }
    float duration() const { return duration_; }

  private:
    friend class Tweens;
    float duration_ = 0;
    float elapsed_ = 0;
    Ease ease_ = Ease::OutQuad;
    bool killed_ = false;
    bool completed_ = false;
    bool hasTarget_ = false;
    Ref<GameObject> target_;
    std::function<void(float)> apply_;  // eased progress 0..1
    std::function<void()> onComplete_;
};

using TweenPtr = std::shared_ptr<Tween>;

class Tweens {
  public:
    static TweenPtr LocalMove(Transform* t, Vector3 to, float duration);
    static TweenPtr LocalMoveX(Transform* t, float to, float duration);
    static TweenPtr LocalMoveY(Transform* t, float to, float duration);
    // A float from..to, handed to setter at every step; killed with target when given.
    static TweenPtr Float(float from, float to, float duration, std::function<void(float)> setter,
                          GameObject* target = nullptr);
    static TweenPtr Int(int from, int to, float duration, std::function<void(int)> setter,
                        GameObject* target = nullptr);
    // Kills every tween of that target.
    static void KillTweensOf(GameObject* target);
    // Advances every tween by dt; completions run in the order the tweens were made.
    static void Step(float dt);
    static size_t ActiveCount();
    static void Clear();

  private:
    static TweenPtr Make(float duration, std::function<void(float)> apply, GameObject* target);
};

}  // namespace engine
