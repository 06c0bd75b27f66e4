// The drag game's guidance for a child who cannot read: what to do, said when the board opens,
// and a hand that shows the drag from an item to the eater after a while without a touch.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"

class DragAlphabetGame;

class DragGameGuide : public engine::Component {
  public:
    // Seconds without a touch before the hand shows the drag; one showing lasts kHandMove
    // seconds, then it rests kHandRest seconds before the next.
    static constexpr float kIdleSeconds = 5.0f;
    static constexpr float kHandMove = 1.4f;
    static constexpr float kHandRest = 1.2f;
    static constexpr const char* kFeedFrogClip = "guide/feed-frog";
    static constexpr const char* kFeedPetClip = "guide/feed-pet";

    // Set by the layout: the game, and the hand (a child of the board, hidden).
    engine::Ref<DragAlphabetGame> game;
    engine::Ref<engine::GameObject> hand;

    // Says what to do (the game has started before: its pet is known).
    void Start() override;
    // Counts the time without a touch and moves the hand.
    void Update() override;

    float idleSeconds() const { return _idle; }

  private:
    // The first item still on the board and where it is fed, in the board's space; false when
    // there is nothing to show.
    bool Path(engine::Vector2& from, engine::Vector2& to) const;
    void HideHand();

    float _idle = 0;
};
