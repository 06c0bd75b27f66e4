// The star counter label: shows the star total and follows every change of it; the flying
// reward star that labels count in when it lands; and a builder of a ready-made counter (star
// picture and number) for any layout.
#pragma once

#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/UI.h"

class DataManager;

class StarEnent : public engine::Component {
  public:
    // The label that shows the number; set by the layout.
    engine::Ref<engine::Text> starTxt;

    // Follows the StarNum slot of the save store from now on and shows its value.
    void Start() override;
    // Stops following.
    void OnDestroy() override;

    // Shows num in decimal, less the stars still flying to a counter.
    void ChangeTxt(int32_t num);

    // Stars already added to the total that are still on their way to a counter.
    static int32_t starsInFlight() { return _inFlight; }
    // Holds back delta more (or, negative, fewer) stars of the total from every label, for a
    // screen that counts a reward up on its own: the labels then count along with it. The
    // holder gives back all it holds when it is done (or goes).
    static void HoldBack(int32_t delta) { Fly(delta); }

  private:
    friend class StarInFlight;
    // Moves the number of flying stars and shows every label again.
    static void Fly(int32_t delta);

    static int32_t _inFlight;
    // The store whose slot is followed (the subscription goes with it), and the subscription.
    engine::Ref<DataManager> _store;
    int _subscription = 0;
};

// On a flying reward star whose star is already in the total: the labels leave it out until
// it lands, or until the star goes (with its scene) without landing.
class StarInFlight : public engine::Component {
  public:
    void Awake() override;
    void OnDestroy() override;
    // The star has reached the counter: the labels count it in.
    void Land();
    bool landed() const { return _landed; }

  private:
    bool _landed = false;
};

namespace layout {

// A star counter is this many times as wide as it is tall: room for five digits (12345).
inline constexpr float kStarCounterAspect = 3.4f;

// A star counter under parent: a light rounded pill with the star picture "ui/star" on the
// left and the total on the right, height tall and kStarCounterAspect x height wide, centred
// at pos.
// Without the star picture a yellow disc stands in. The object carries the StarEnent.
StarEnent* MakeStarCounter(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           float height = 110);

}  // namespace layout
