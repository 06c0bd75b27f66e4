// Layout of the pet zoo's scene and its registration.
#include "game/pets/ZooLayout.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/core/LayoutKit.h"
#include "game/core/StarEnent.h"
#include "game/pets/PetScene.h"
#include "game/widgets/FollowBody.h"

namespace zoo {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using GameDefine::PetType;

using layout::kEdge;
using layout::kHalfH;
using layout::kHalfW;

const Color kLawn = Color::Bytes(214, 238, 196);
const Color kMeadow = Color::Bytes(150, 206, 118);
// Button grounds dark enough for white labels (contrast above 5:1).
const Color kGreenBtn = Color::Bytes(30, 110, 60);
const Color kBlueBtn = Color::Bytes(41, 98, 160);
const Color kGreyBtn = Color::Bytes(105, 105, 105);
const Color kCard = Color::Bytes(255, 251, 240);
const Color kChosenCard = Color::Bytes(255, 228, 138);
const Color kPipOn = Color::Bytes(255, 179, 0);
const Color kPipOff = Color::Bytes(222, 210, 186);

// A light pill with the star picture on the left and a number on the right, for prices.
engine::Text* PriceTag(GameObject* parent, const std::string& name, Vector2 pos, Vector2 size,
                       int fontSize) {
    // Returns the number's text, not the pill; a caller that needs the pill takes the text's
    // parent. The ends are fully round because the corner radius is half the height.
    GameObject* pill = layout::MakePanel(parent, name, pos, size, layout::kCream, size.y / 2);
    // Lets touches pass through to what lies behind, such as the card of a slot.
    pill->GetComponent<engine::Image>()->raycastTarget = false;
    const float star = size.y * 0.84f;
    layout::MakePictureOrPanel(pill, "Star", "ui/star", {-size.x / 2 + size.y / 2, 0}, {star, star},
                               layout::kYellow, star / 2);
    // The number gets what the star leaves over: it starts one pill height from the left edge and
    // stops a fifth of a height before the right. For 250 x 96, left is -29 and width 134.8, so
    // the text is centred at x = 38.4.
    const float left = -size.x / 2 + size.y;
    const float width = size.x / 2 - left - size.y * 0.2f;
    engine::Text* t = layout::MakeText(pill, "Num", "0", {left + width / 2, 0}, {width, size.y},
                                       fontSize, layout::kInk, engine::FontFace::Sans);
    t->bold = true;
    return t;
}

// A slot of the grid: its card catches touches and passes them on to the pet standing in it,
// so the whole card is the pet's touch target. The tag below the pet shows the next price
// and a pip per level owned.
GameObject* Slot(GameObject* grid, PetScene* zoo, PetType k, Vector2 pos) {
    // The slot node is scaled by kSlotScale, so its own size is divided by it to cover kSlotSize
    // in the grid. Everything placed inside the slot is in these unscaled units.
    const Vector2 local{kSlotSize.x / kSlotScale, kSlotSize.y / kSlotScale};
    GameObject* slot = layout::MakeNode(grid, SlotName(k), pos, local);
    slot->transform()->SetLocalScale({kSlotScale, kSlotScale, 1});
    auto* card = slot->AddComponent<engine::Image>();
    card->color = kCard;
    // Divided by the scale for the same reason: the corner comes out as 40 in the grid.
    card->cornerRadius = 40 / kSlotScale;
    // The listener holds a Ref and not the bare pointer, so a click after the slot is gone finds
    // null and does nothing.
    engine::Ref<GameObject> self(slot);
    slot->AddComponent<engine::Button>()->AddListener([self] {
        GameObject* s = self.get();
        if (!s) return;
        // Searches at the time of the click, because the slot is built with only its tag and pips
        // and the pet is added afterwards. The first child with a FollowBody gets the click; an
        // empty slot ignores it.
        for (int i = 0; i < s->childCount(); ++i) {
            if (auto* fb = s->child(i)->GetComponent<FollowBody>()) {
                fb->Click();
                return;
            }
        }
    });

    // Indexed by the enum's value, so slotTags needs an entry for every PetType the grid loop
    // passes.
    PetScene::SlotTag& tag = zoo->slotTags[static_cast<size_t>(k)];
    engine::Text* price = PriceTag(slot, "PriceTag", {0, -140}, {250, 96}, 50);
    // The text sits inside the pill, so its parent is the whole tag, star included.
    tag.priceTag = price->gameObject()->parent();
    tag.priceTxt = price;
    const float pip = 34, step = 46;
    for (size_t i = 0; i < tag.pips.size(); ++i) {
        // Index 2 is the middle of five pips: x runs -92, -46, 0, 46, 92. With another number of
        // pips the 2 has to change, or the row is off centre.
        float x = (static_cast<float>(i) - 2) * step;
        GameObject* p = layout::MakePanel(slot, "Pip" + std::to_string(i), {x, -212}, {pip, pip},
                                          kPipOff, pip / 2);
        auto* img = p->GetComponent<engine::Image>();
        // A touch on a pip must reach the card behind it.
        img->raycastTarget = false;
        tag.pips[i] = img;
        p->SetActive(false);
    }
    return slot;
}

// Called before anything else is put on the canvas, because later siblings are drawn on top.
GameObject* Background(GameObject* canvas) {
    layout::MakeFullPanel(canvas, "Lawn", kLawn);
    const float meadowTop = -120;
    // The height from the meadow's top down to the lower screen edge. Centring the panel at the
    // top minus half of this puts its bottom exactly at -kHalfH.
    const float meadowH = meadowTop + kHalfH;
    layout::MakePanel(canvas, "Meadow", {0, meadowTop - meadowH / 2},
                      {engine::Screen::kReferenceWidth, meadowH}, kMeadow, 0);
    return canvas;
}

// A coloured button with an icon on the left and a bold white label on the right.
GameObject* IconButton(GameObject* parent, const std::string& name, const std::string& label,
                       Vector2 pos, Color color, const std::string& icon, engine::Text** text,
                       engine::Image** iconImage) {
    // The button's own label stays empty; a separate text is added so that it can stand right of
    // the icon.
    GameObject* btn = layout::MakeButton(parent, name, "", pos, kButtonSize, color);
    engine::Image* img =
        layout::MakePictureOrPanel(btn, "Icon", icon, {-92, 0}, {104, 104}, layout::kYellow, 52);
    engine::Text* t =
        layout::MakeText(btn, "Label", label, {52, 0}, {200, 170}, 68, Color::White());
    t->bold = true;
    // Both out pointers are optional; pass null for parts that need no later change.
    if (text) *text = t;
    if (iconImage) *iconImage = img;
    return btn;
}

}  // namespace

// Slots are created under this name, so code that looks one up should build the name here too.
std::string SlotName(PetType k) {
    return "Slot_" + std::string(GameDefine::ToName(k));
}

PetScene* BuildZoo() {
    GameObject* canvas = layout::MakeCanvas("Canvas");
    // The controller comes first because the steps below, Slot among them, store their objects in
    // its fields.
    auto* zoo = canvas->AddComponent<PetScene>();
    Background(canvas);

    // The way back to the hall, in the upper left corner.
    const Vector2 backSize{220, 180};
    GameObject* back = layout::MakeButton(
        canvas, "BackBtn", "", {-kHalfW + kEdge + backSize.x / 2, kHalfH - kEdge - backSize.y / 2},
        backSize, kBlueBtn);
    layout::MakePictureOrPanel(back, "Icon", "ui/home", {0, 0}, {130, 130}, layout::kOrange, 20);
    zoo->BackBtn = back;
    layout::MakeText(canvas, "Title", "宠物园", {-120, kHalfH - kEdge - 80}, {600, 150}, 100,
                     layout::kInk)
        ->bold = true;
    // Placed by its centre: 60 is half the height of 120, and 60 times the aspect is half the
    // width, so the counter's right and top edges keep kEdge from the screen's.
    layout::MakeStarCounter(canvas, kStarCounter,
                            {kHalfW - kEdge - 60 * layout::kStarCounterAspect, kHalfH - kEdge - 60},
                            120);

    // The grid.
    const Vector2 gridSize{kColumns * kSlotSize.x + (kColumns - 1) * kSlotGap.x,
                           2 * kSlotSize.y + kSlotGap.y};
    GameObject* grid = layout::MakeNode(canvas, "petGrid", kGridPos, gridSize);
    // Fills the grid row by row from the upper left: index kColumns is the first slot of the
    // second row. The grid's height allows for two rows, so more than 2 * kColumns pet types would
    // run out below it.
    for (int i = 0; i < GameDefine::kPetTypeCount; ++i) {
        int col = i % kColumns, row = i / kColumns;
        // Positions are slot centres measured from the grid's centre, hence the half slot added at
        // the left edge and taken off at the top.
        Vector2 pos{-gridSize.x / 2 + kSlotSize.x / 2 +
                        static_cast<float>(col) * (kSlotSize.x + kSlotGap.x),
                    gridSize.y / 2 - kSlotSize.y / 2 -
                        static_cast<float>(row) * (kSlotSize.y + kSlotGap.y)};
        Slot(grid, zoo, static_cast<PetType>(i), pos);
    }
    zoo->petGrid = grid;
    // The normal entry uses the same kCard colour that Slot gives a new card, so a card set back
    // to normal matches its first look.
    zoo->itemBg[PetScene::kNormalBg] = {engine::Resources::LoadSprite("ui/zoo/slot"), kCard};
    zoo->itemBg[PetScene::kChosenBg] = {engine::Resources::LoadSprite("ui/zoo/slotChosen"),
                                        kChosenCard};
    zoo->pipOn = kPipOn;
    zoo->pipOff = kPipOff;

    // The turntable: the platform, and the place the large pet stands on.
    layout::MakePictureOrPanel(canvas, "Turntable", "ui/zoo/turntable",
                               {kRotaPos.x, kRotaPos.y - 192}, {520, 167},
                               Color::Bytes(226, 180, 120), 60);
    // Made after the turntable picture, so what stands here is drawn in front of it. The node has
    // no size of its own; its scale enlarges whatever is put under it.
    GameObject* rota = layout::MakeNode(canvas, "rotaPlace", kRotaPos, {0, 0});
    rota->transform()->SetLocalScale({kRotaScale, kRotaScale, 1});
    zoo->rotaPlace = rota;

    // The price and the buttons, hidden until a pet is shown.
    GameObject* group = layout::MakeNode(canvas, "btnArray", kBtnArrayPos, {720, 380});
    zoo->petPriceTxt = PriceTag(group, "PricePill", {0, 75}, {300, 100}, 60);
    // PriceTag names every number "Num"; the new name sets this one apart from those in the slots.
    zoo->petPriceTxt->gameObject()->SetName(kPriceTxt);
    // IconButton writes plain pointers, so they are caught in locals and then handed to the
    // controller's fields.
    engine::Text* buyLabel = nullptr;
    engine::Image* buyIcon = nullptr;
    zoo->buyBtn = IconButton(group, "buyBtn", PetScene::kBuyText, {0, kButtonY}, kGreenBtn,
                             "ui/star", &buyLabel, &buyIcon);
    zoo->buyTxt = buyLabel;
    zoo->buyIcon = buyIcon;
    zoo->buyIconSprite = engine::Resources::LoadSprite("ui/star");
    zoo->upgradeIconSprite = engine::Resources::LoadSprite("ui/zoo/up");
    // The same green the button is built with, so its first look agrees with the buyOn state.
    zoo->buyOn = kGreenBtn;
    zoo->buyOff = kGreyBtn;
    // Its label and icon are never kept, so null is passed for both.
    zoo->seleBtn = IconButton(group, "seleBtn", "选它", {-PetScene::kButtonSide, kButtonY},
                              kBlueBtn, "ui/zoo/heart", nullptr, nullptr);
    zoo->btnArray = group;
    // Switching off the group hides the price and both buttons together.
    group->SetActive(false);
    return zoo;
}

// Has to run before the scene is loaded by name. The lambda drops the controller that BuildZoo
// returns.
void RegisterZoo() {
    engine::SceneManager::Register(std::string(GameDefine::ToName(GameDefine::SceneType::zoo)),
                                   [] { BuildZoo(); });
    RegisterZooVerbs();
}

}  // namespace zoo
