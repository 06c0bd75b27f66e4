// Builder of the flying reward star template.
#include "game/widgets/StarTip.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/UI.h"

namespace {

// Makes the reward star from its picture or, failing that, from a plain coloured shape, and
// registers that builder as a template.
engine::GameObject* BuildStarTip(engine::GameObject* parent) {
    engine::GameObject* go = engine::GameObject::Create("starTip", parent);
    go->transform()->SetSizeDelta(widgets::kStarTipSize);
    auto* img = go->AddComponent<engine::Image>();
    img->raycastTarget = false;
    img->preserveAspect = true;
    img->sprite = engine::Resources::LoadSprite("ui/star");
    if (!img->sprite) {
        img->color = engine::Color::Bytes(255, 204, 51);
        // Half the width, 60 of 120 units, rounds the square into a full circle.
        img->cornerRadius = widgets::kStarTipSize.x / 2;
    }
    return go;
}

}  // namespace

void RegisterStarTipTemplate() {
    engine::Resources::RegisterTemplate("prefab/starTip", BuildStarTip);
}
