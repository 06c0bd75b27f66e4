// The star counter label and its builder.
#include "game/core/StarEnent.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/core/LayoutKit.h"
#include "game/save/DataManager.h"

#include <algorithm>
#include <vector>

namespace {

// Every label that follows the total, so that a landing star shows in each of them.
std::vector<engine::Ref<StarEnent>>& Labels() {
    static std::vector<engine::Ref<StarEnent>> labels;
    return labels;
}

}  // namespace

int32_t StarEnent::_inFlight = 0;

void StarEnent::Fly(int32_t delta) {
    // The count is clamped at zero, so giving back more than is held cannot make labels show more
    // than the total: with 1 in flight, Fly(-3) leaves 0, not -2.
    _inFlight = std::max(0, _inFlight + delta);
    auto& labels = Labels();
    // OnDestroy leaves its entry in the list, so dead refs are dropped here; the loop below
    // dereferences each entry without a check.
    std::erase_if(labels, [](const engine::Ref<StarEnent>& r) { return !r; });
    DataManager* store = DataManager::Instance.get();
    for (const auto& label : labels)
        label->ChangeTxt(store ? store->MainData.StarNum.DataInt() : 0);
}

void StarInFlight::Awake() {
    StarEnent::Fly(1);
}

void StarInFlight::OnDestroy() {
    Land();
}

void StarInFlight::Land() {
    // A star that has landed reaches Land again through OnDestroy; the flag lets only the first
    // call lower the count.
    if (_landed) return;
    _landed = true;
    StarEnent::Fly(-1);
}

void StarEnent::Start() {
    DataManager* store = DataManager::Instance.get();
    if (!store) {
        engine::Log::Info("StarEnent: no save store; the star count shows 0");
        ChangeTxt(0);
        return;
    }
    // The ref remembers which store issued the subscription, so that OnDestroy unsubscribes there
    // and not from whatever Instance holds by then.
    _store = store;
    engine::Ref<StarEnent> self(this);
    Labels().push_back(self);
    // The callback holds a ref instead of the bare pointer and tests it on each call, so a change
    // arriving after the label has gone does nothing.
    _subscription = store->MainData.StarNum.AddIntEvent([self](int32_t num) {
        if (StarEnent* label = self.get()) label->ChangeTxt(num);
    });
    ChangeTxt(store->MainData.StarNum.DataInt());
}

void StarEnent::OnDestroy() {
    if (DataManager* store = _store.get(); store && _subscription != 0) {
        store->MainData.StarNum.RemoveIntEvent(_subscription);
    }
    _subscription = 0;
    _store.reset();
}

void StarEnent::ChangeTxt(int32_t num) {
    // With a total of 12 and 2 stars in flight the label reads 10; each landing then raises it by
    // one.
    if (engine::Text* text = starTxt.get()) text->text = std::to_string(num - _inFlight);
}

namespace layout {

using engine::GameObject;
using engine::Vector2;

StarEnent* MakeStarCounter(GameObject* parent, const std::string& name, Vector2 pos, float height) {
    const Vector2 size{height * kStarCounterAspect, height};
    GameObject* pill = MakePanel(parent, name, pos, size, kCream, height / 2);
    const float star = height * 0.86f;
    const Vector2 starPos{-size.x / 2 + height / 2 + height * 0.04f, 0};
    if (engine::Resources::LoadSprite("ui/star")) {
        MakePicture(pill, "Star", "ui/star", starPos, {star, star});
    } else {
        MakePanel(pill, "Star", starPos, {star * 0.8f, star * 0.8f}, kYellow, star * 0.4f);
    }
    // The number fills the rest of the pill, dark on light.
    const float left = -size.x / 2 + height * 1.05f;
    // At height 110 the pill is 374 wide, left is -71.5 and the width is 187 + 71.5 - 27.5 = 231,
    // which centres the number at x = 44.
    const float width = size.x / 2 - left - height * 0.25f;
    engine::Text* number = MakeText(pill, "Num", "0", {left + width / 2, 0}, {width, height},
                                    static_cast<int>(height * 0.56f), kInk, engine::FontFace::Sans);
    number->bold = true;
    auto* label = pill->AddComponent<StarEnent>();
    label->starTxt = number;
    return label;
}

}  // namespace layout
