// The quit dialog.
#include "game/core/QuitGame.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/core/SoundManager.h"

namespace {

// Opens a dialog on the back key and freezes what lies beneath until it is cancelled. Update and
// CancelQuit both go through ShowDialog, where _holding pairs each hold with exactly one release
// even if it is called twice with the same value.
void Bind(engine::GameObject* go, std::function<void()> fn) {
    if (!go) return;
    if (auto* btn = go->GetComponent<engine::Button>()) btn->AddListener(std::move(fn));
}

}  // namespace

void QuitGame::Start() {
    engine::GameObject::DontDestroyOnLoad(gameObject());
    // The listeners capture a Ref, which reads as null once this component is gone, so a late
    // click does nothing.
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
    SoundManager* sound = SoundManager::Instance.get();
    if (on && !_holding) {
        _holding = true;
        engine::SceneManager::HoldScreens();
        if (sound) {
            // Hold first, then play: the other way round, the dialog's own clip would be paused
            // with the rest.
            sound->HoldSounds();
            _voice = sound->PlayAudio(kQuitClip);
        }
    } else if (!on && _holding) {
        _holding = false;
        // The player returns to the pool when the clip ends and may be playing another sound by
        // now, so it is stopped only if it still carries the quit clip.
        if (engine::AudioSource* v = _voice.get();
            v && v->isPlaying() && v->clip && v->clip->name == kQuitClip) {
            v->Stop();
        }
        _voice.reset();
        if (sound) sound->ReleaseSounds();
        engine::SceneManager::ReleaseScreens();
    }
}
