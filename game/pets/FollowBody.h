// FollowBody: keeps a pet model on a point of the screen layout, turns it toward a heading and
// reports a touch on the pet.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "game/content/GameDefine.h"

class FollowBody : public engine::Component {
  public:
    using ClickCallback = std::function<void(engine::GameObject*)>;

    // The layout point the model follows, and the model part moved onto it.
    engine::Ref<engine::GameObject> targetObj;
    engine::Ref<engine::GameObject> followObj;
    // The pet's kind, set whenever the catalogue creates the pet.
    GameDefine::PetType pet = GameDefine::PetType::puppy;
    // The showing screen's touch callback; receives the pet's own object.
    ClickCallback clickCall;
    // Which way the look faces as drawn (false: to the right). The mesh is mirrored as
    // needed so that the model faces its heading.
    bool artFacesLeft = false;

    // Turns the model (child 0) to angle degrees about the up axis.
    void SetRotat(float angle);
    void SetCall(ClickCallback callback);
    // Calls the stored callback with the pet's object; nothing without one.
    void Click();

    // The model's heading shown in 2D: right while the sine of its turn is positive, left
    // while it is negative, the look as drawn when it faces the viewer or away.
    static bool FacesLeft(float turnDegrees, bool artFacesLeft);

    void Awake() override;
    void OnDestroy() override;

  private:
    void AfterFrame();
    void ShowHeading();
    int afterFrameId_ = 0;
};
