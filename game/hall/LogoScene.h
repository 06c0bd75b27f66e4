// The start screen's controller: shows its notice after a pause, then opens the hall.
#pragma once

#include "engine/GameObject.h"
#include "engine/Routine.h"

class LogoScene : public engine::Component {
  public:
    static constexpr float kNoticeDelay = 2.0f;
    static constexpr float kHallDelay = 1.0f;

    // The notice object, hidden when the screen opens.
    engine::Ref<engine::GameObject> jkzg;

    void Start() override;

  private:
    engine::Routine ShowThenLeave();
    // Has the backend render the hall's labels ahead.
    void PrepareHallTexts();
};
