// The dots of the two curves.
#include "game/widgets/ToneCurve.h"

#include <algorithm>
#include <string>

#include "game/core/LayoutKit.h"

namespace tone_curve {
namespace {

void Dots(engine::GameObject* box, const char* name, engine::Vector2 size,
          std::span<const float> curve, engine::Color color, float dot) {
    if (curve.size() < 2) return;
    engine::GameObject* row = layout::MakeNode(box, name, {0, 0}, size);
    for (size_t i = 0; i < curve.size(); ++i) {
        float x =
            -size.x / 2 + size.x * static_cast<float>(i) / static_cast<float>(curve.size() - 1);
        float v = std::clamp(curve[i], -kSpanSemitones, kSpanSemitones);
        float y = v / kSpanSemitones * (size.y / 2 - dot / 2);
        layout::MakePanel(row, "Dot" + std::to_string(i), {x, y}, {dot, dot}, color, dot / 2);
    }
}

}  // namespace

engine::GameObject* Show(engine::GameObject* parent, engine::Vector2 pos, engine::Vector2 size,
                         std::span<const float> model, std::span<const float> child) {
    if (!parent) return nullptr;
    Hide(parent);
    engine::GameObject* box = layout::MakeNode(parent, kName, pos, size);
    // The child's wide dots first and the model's narrow ones over them, so that both show
    // where they agree; the letter stays in sight between the dots.
    Dots(box, kChildName, size, child, kChildColor, 34);
    Dots(box, kModelName, size, model, kModelColor, 18);
    return box;
}

void Hide(engine::GameObject* parent) {
    if (!parent) return;
    if (engine::Transform* t = parent->transform()->Find(kName)) {
        // Destruction waits for the frame's end; the old box is out of sight and of name now.
        engine::GameObject* old = t->gameObject();
        old->SetName("");
        old->SetActive(false);
        engine::GameObject::Destroy(old);
    }
}

}  // namespace tone_curve
