// The quit dialog: the back key opens it on every screen but the start screen; it confirms
// quitting or closes again.
#pragma once

#include "engine/GameObject.h"

class QuitGame : public engine::Component {
  public:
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
    void ShowDialog(bool on);
};
