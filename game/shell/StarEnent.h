// The star counter label: shows the star total and follows every change of it; and a builder
// of a ready-made counter (star picture and number) for any layout.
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

    // Shows num in decimal.
    void ChangeTxt(int32_t num);

  private:
    // The store whose slot is followed (the subscription goes with it), and the subscription.
    engine::Ref<DataManager> _store;
    int _subscription = 0;
};

namespace layout {

// A star counter under parent: a light rounded pill with the star picture "ui/star" on the
// left and the total on the right, height tall and about 2.6 x height wide, centred at pos.
// Without the star picture a yellow disc stands in. The object carries the StarEnent.
StarEnent* MakeStarCounter(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           float height = 110);

}  // namespace layout
