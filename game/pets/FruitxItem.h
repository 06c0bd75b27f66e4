// FruitxItem: the food item of the drag game, which sets its fruit or gift picture and eyes.
#pragma once

#include <string>

#include "engine/GameObject.h"
#include "engine/UI.h"

class FruitxItem : public engine::Component {
  public:
    // The item's picture and its eyes, set in the template.
    engine::Ref<engine::Image> itemImg;
    engine::Ref<engine::Image> eyeImg;

    // Fruit picture index: "ui/item/fruitx_icon_NN" with the eyes "ui/eye/fruitx_icon_y_NN",
    // both at their natural size.
    void SetIndex(int index);
    // Gift picture index: "ui/item2/xcw_icon_NN" at its natural size; the eyes stay as they are.
    void SetBombIndex(int index);

    // The picture paths of an index, written with two digits (1 gives "01").
    static std::string FruitPath(int index);
    static std::string EyePath(int index);
    static std::string BombPath(int index);
    static std::string TwoDigits(int index);
};
