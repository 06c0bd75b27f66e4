// The quit dialog.
#include "game/core/QuitGame.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UI.h"

namespace {

void Bind(engine::GameObject* go, std::function<void()> fn) {
    if (!go) return;
    if (auto* btn = go->GetComponent<engine::Button>()) btn->AddListener(std::move(fn));
}

}  // namespace

void QuitGame::Start() {
    engine::GameObject::DontDestroyOnLoad(gameObject());
    engine::Ref<QuitGame> self(this);
    Bind(quitBtn.get(), [self] {
        if (self) self->ClickQuitGame();
    });
    Bind(cancelBtn.get(), [self] {
        if (self) self->CancelQuit();
    });
}

void QuitGame::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    if (IsQuiting || engine::SceneManager::activeSceneName() == "logo") return;
    IsQuiting = true;
    ShowDialog(true);
}

void QuitGame::ClickQuitGame() {
    engine::Log::Info("========quit=========");
    engine::Application::Quit();
}

void QuitGame::CancelQuit() {
    IsQuiting = false;
    ShowDialog(false);
}

void QuitGame::ShowDialog(bool on) {
    if (gameObject()->childCount() > 0) gameObject()->child(0)->SetActive(on);
}
