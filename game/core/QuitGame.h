// The quit dialog: the back key opens it on every screen but the start screen; it confirms
// quitting or closes again.
#pragma once

#include "engine/Audio.h"
#include "engine/GameObject.h"

class QuitGame : public engine::Component {
  public:
    // Said when the dialog opens.
    static constexpr const char* kQuitClip = "guide/quit";

    // Buttons of the dialog, set by the layout.
    engine::Ref<engine::GameObject> quitBtn;
    engine::Ref<engine::GameObject> cancelBtn;
    // True while the dialog is open.
    bool IsQuiting = false;

    // Keeps the object across scene changes and binds the two buttons.
    void Start() override;
    // Opens the dialog when the back key went down this frame.
    void Update() override;

    void ClickQuitGame();
    void CancelQuit();

  private:
    // Shows or hides the dialog; while it is shown the screen beneath is held (no time, tweens,
    // sounds or touches reach it) and cancelling goes on where it stopped.
    void ShowDialog(bool on);
    bool _holding = false;
    engine::Ref<engine::AudioSource> _voice;
};
