// FruitxItem: the pictures of a drag-game food item.
#include "game/pets/FruitxItem.h"

#include <cstdio>

#include "engine/Resources.h"

namespace {

// Puts the sprite at path on img at its natural size; a missing sprite leaves an empty image
// (the resources log it).
void Show(engine::Image* img, const std::string& path) {
    if (!img) return;
    img->sprite = engine::Resources::LoadSprite(path);
    img->SetNativeSize();
}

}  // namespace

std::string FruitxItem::TwoDigits(int index) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", index);
    return buf;
}

std::string FruitxItem::FruitPath(int index) {
    return "ui/item/fruitx_icon_" + TwoDigits(index);
}
std::string FruitxItem::EyePath(int index) {
    return "ui/eye/fruitx_icon_y_" + TwoDigits(index);
}
std::string FruitxItem::BombPath(int index) {
    return "ui/item2/xcw_icon_" + TwoDigits(index);
}

void FruitxItem::SetIndex(int index) {
    Show(itemImg.get(), FruitPath(index));
    Show(eyeImg.get(), EyePath(index));
}

void FruitxItem::SetBombIndex(int index) {
    Show(itemImg.get(), BombPath(index));
}
