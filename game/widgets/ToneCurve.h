// Two pitch curves drawn over a letter: the model reading's and the child's, each a row of
// round dots in its own colour, semitones about the curve's own mean upward.
#pragma once

#include <span>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"

namespace tone_curve {

inline constexpr const char* kName = "ToneCurves";
inline constexpr const char* kModelName = "ModelCurve";
inline constexpr const char* kChildName = "ChildCurve";
// The model in calm blue, the child in warm orange.
inline constexpr engine::Color kModelColor{0.33f, 0.60f, 0.90f, 1};
inline constexpr engine::Color kChildColor{0.98f, 0.55f, 0.15f, 1};
// The height of the box spans this many semitones either way.
inline constexpr float kSpanSemitones = 7.0f;

// Shows the curves in a box of `size` centred at `pos` under `parent`, in place of any shown
// there before. Either curve may be empty. The box catches no touches.
engine::GameObject* Show(engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                         std::span<const float> model, std::span<const float> child);
// Takes the curves away.
void Hide(engine::GameObject* parent);

}  // namespace tone_curve
