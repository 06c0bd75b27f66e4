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
    // Which way the look faces as drawn. A side view is mirrored as needed so that the
    // picture faces the model's heading; a look facing the viewer is never mirrored.
    enum class ArtFacing { Right, Left, Viewer };
    ArtFacing artFacing = ArtFacing::Right;

    // Turns the model (child 0) to angle degrees about the up axis.
    void SetRotat(float angle);
    void SetCall(ClickCallback callback);
    // Calls the stored callback with the pet's object; nothing without one.
    void Click();

    // Whether a model turned by turnDegrees about the up axis heads left on screen: right
    // while the sine of the turn is positive, left while it is negative; facing the viewer
    // or away (sine near 0) gives otherwise.
    static bool HeadsLeft(float turnDegrees, bool otherwise);
    // Whether the model part that shows the heading faces left in the model's own space,
    // for a model turned by turnDegrees with a look drawn facing artFacing.
    static bool HeadsLeftInModel(float turnDegrees, ArtFacing artFacing);

    void Awake() override;
    void OnDestroy() override;

  private:
    void AfterFrame();
    void ShowHeading();
    int afterFrameId_ = 0;
};
