// Registers the app's scenes and templates. For now: an engine check screen as "logo".
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/shell/App.h"

// Registers one scene, "logo", by handing SceneManager a builder that makes a canvas with a
// stretched background and a 1200 by 200 title on it. The background is created before the title,
// both as children of the canvas, and the only return is true.
bool RegisterGame() {
    using namespace engine;
    SceneManager::Register("logo", [] {
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        GameObject* bg = GameObject::Create("Background", root);
        bg->transform()->Stretch();
        bg->AddComponent<Image>()->color = Color::Bytes(250, 244, 227);
        GameObject* label = GameObject::Create("Title", root);
        label->transform()->SetSizeDelta({1200, 200});
        auto* t = label->AddComponent<Text>();
        t->text = "拼音宠物 Pinyin Pets";
        t->fontSize = 96;
        t->color = Color::Bytes(60, 60, 60);
    });
    return true;
}
