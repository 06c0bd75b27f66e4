// The pet zoo's controller: the grid, the turntable, buying, upgrading, choosing and leaving.
#include "game/pets/PetScene.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/Time.h"
#include "game/core/GameSceneManager.h"
#include "game/core/Loading.h"
#include "game/core/SoundManager.h"
#include "game/save/DataManager.h"
#include "game/widgets/FollowBody.h"
#include "game/widgets/PetManeger.h"

using engine::GameObject;
using engine::Vector3;
using GameDefine::PetType;

namespace {

std::string NameOf(PetType k) {
    return std::string(GameDefine::ToName(k));
}

// Guards indexing by kind: slotTags has kPetTypeCount entries, so a negative value or one equal to
// the count must be turned away before the cast to size_t.
bool IsKind(PetType k) {
    auto v = static_cast<int32_t>(k);
    return v >= 0 && v < GameDefine::kPetTypeCount;
}

// Without save data the child counts as having 0 stars, so a pet with a price above 0 shows as out
// of reach.
int32_t Stars() {
    return DataManager::Instance ? DataManager::Instance->MainData.StarNum.DataInt() : 0;
}

void SetActive(const engine::Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}

// Moves along x only; the y and z given by the layout are read back and kept.
void PlaceAt(const engine::Ref<GameObject>& go, float x) {
    GameObject* g = go.get();
    if (!g) return;
    Vector3 p = g->transform()->localPosition();
    g->transform()->SetLocalPosition({x, p.y, p.z});
}

}  // namespace

// out is written only when the result is true. Callers pass an uninitialised PetType, so they must
// not read it after false.
bool PetScene::KindOf(GameObject* pet, PetType& out) {
    auto* fb = pet ? pet->GetComponent<FollowBody>() : nullptr;
    if (!fb || !IsKind(fb->pet)) return false;
    out = fb->pet;
    return true;
}

// The saved choice has to be read before GetAllPet, which compares each kind with it, and
// AsyncDone comes last so that the grid is already filled when loading is let go on.
void PetScene::Start() {
    if (SoundManager::Instance) SoundManager::Instance->PlayBg(2);
    engine::Ref<PetScene> self(this);
    auto bind = [&](const engine::Ref<GameObject>& btn, void (PetScene::*handler)()) {
        auto* button = btn ? btn->GetComponent<engine::Button>() : nullptr;
        if (!button) {
            engine::Log::Info("zoo: a button of the layout is missing");
            return;
        }
        // The listener holds a Ref and looks the scene up again on each click, so a click after
        // the scene object is gone does nothing.
        button->AddListener([self, handler] {
            if (PetScene* s = self.get()) (s->*handler)();
        });
    };
    bind(BackBtn, &PetScene::ClickBack);
    bind(buyBtn, &PetScene::BuyPet);
    bind(seleBtn, &PetScene::SeleThePet);
    // The grey buy button takes no purchase, but a touch on it still answers with the refusal.
    // Whether it was grey is read when the touch comes down: a purchase made by this very touch
    // turns it grey before the touch's click reaches this handler.
    if (GameObject* btn = buyBtn.get()) {
        auto* refuse = btn->AddComponent<engine::EventTrigger>();
        // Both handlers capture the same shared flag: the press writes it and the click reads it.
        // A plain bool captured by value would give each handler its own copy.
        auto greyAtPress = std::make_shared<bool>(false);
        refuse->onPointerDown = [self, greyAtPress](engine::PointerEventData&) {
            PetScene* s = self.get();
            GameObject* b = s ? s->buyBtn.get() : nullptr;
            auto* button = b ? b->GetComponent<engine::Button>() : nullptr;
            *greyAtPress = button && !button->interactable;
        };
        refuse->onPointerClick = [self, greyAtPress](engine::PointerEventData&) {
            PetScene* s = self.get();
            if (!s || !*greyAtPress || s->_leaving) return;
            if (SoundManager::Instance) SoundManager::Instance->PlayAudio(kRefuseSound);
        };
    }
    _selePet = DataManager::Instance ? DataManager::Instance->MainData.PetName.DataString() : "";
    GetAllPet();
    if (GameSceneManager::Instance) GameSceneManager::Instance->AsyncDone();
}

void PetScene::GetAllPet() {
    if (!PetManeger::Instance) {
        engine::Log::Info("zoo: no pet catalogue");
        return;
    }
    engine::Ref<PetScene> self(this);
    for (int i = 0; i < GameDefine::kPetTypeCount; ++i) {
        auto k = static_cast<PetType>(i);
        GameObject* slot = SlotOf(k);
        GameObject* pet = PetManeger::Instance->GetPetByCache(k);
        if (!pet || !slot) {
            engine::Log::Info("zoo: no slot or no pet for " + NameOf(k));
            continue;
        }
        pet->SetParent(slot, false);
        pet->transform()->SetLocalPosition(kGridPetPos);
        // SavePet leaves pets at scale 0 and far off, so position and scale are both written here
        // whatever state a pet arrives in.
        pet->transform()->SetLocalScale({1, 1, 1});
        if (auto* fb = pet->GetComponent<FollowBody>()) {
            // The kind must be set before ShowPet runs below, because KindOf reads it from this
            // component.
            fb->pet = k;
            fb->SetCall([self](GameObject* p) {
                if (PetScene* s = self.get()) s->ShowPet(p);
            });
        }
        bool chosen = !_selePet.empty() && _selePet == NameOf(k);
        // A saved choice is shown on the turntable at once. With none, _showPetObj stays null, and
        // buying or choosing does nothing until a pet is touched.
        if (chosen) ShowPet(pet);
        SetSlotBg(k, chosen ? kChosenBg : kNormalBg);
        RefreshSlotTag(k);
        petList.emplace_back(pet);
    }
}

// Keeps two objects apart: _showPetObj is the touched pet in the grid, which buying and choosing
// work on, while petDic holds one large pet per kind, made on first show and brought back to the
// centre later. HidePet has to run before _showPet is replaced, since it finds the pet to put away
// through it.
void PetScene::ShowPet(GameObject* pet) {
    PetType k;
    if (_leaving || !KindOf(pet, k)) return;
    if (GameObject* group = btnArray.get(); group && !group->activeSelf()) group->SetActive(true);
    if (SoundManager::Instance) SoundManager::Instance->PlayAudio("petname/" + NameOf(k));
    _showPetObj = pet;
    HidePet();
    SetPetPrice(k);

    GameObject* large = nullptr;
    if (auto it = petDic.find(k); it != petDic.end()) large = it->second.get();
    if (large) {
        large->transform()->SetLocalPosition({0, 0, 0});
    } else if (PetManeger::Instance) {
        large = PetManeger::Instance->GetPet(k);
        if (!large) return;
        large->SetParent(rotaPlace.get(), false);
        large->transform()->SetLocalPosition({0, 0, 0});
        large->transform()->SetLocalScale({kLargeScale, kLargeScale, kLargeScale});
        engine::Ref<PetScene> self(this);
        if (auto* fb = large->GetComponent<FollowBody>()) {
            fb->pet = k;
            // A touch on the large pet goes to ClickShowPet, unlike the grid pet's, which goes to
            // ShowPet.
            fb->SetCall([self](GameObject* p) {
                if (PetScene* s = self.get()) s->ClickShowPet(p);
            });
        }
        petDic[k] = large;
    }
    if (!large || large->childCount() < 1) return;
    // _showPet is the model inside the large pet, not its root; HidePet and Update climb to the
    // parent to reach the root.
    _showPet = large->child(0);
    // Takes over the current angle, so a newly shown pet continues the turn where the last one
    // was.
    if (auto* fb = large->GetComponent<FollowBody>()) fb->SetRotat(rotaAngle);
}

// Parks the large pet at outPos instead of destroying it, so ShowPet can reuse it. Before the
// first show _showPet is null and nothing happens.
void PetScene::HidePet() {
    GameObject* model = _showPet.get();
    if (!model) return;
    GameObject* root = model->parent();
    PetType k;
    if (!root || !KindOf(root, k)) return;
    petDic[k] = root;
    root->transform()->SetLocalPosition(outPos);
}

void PetScene::Update() {
    GameObject* model = _showPet.get();
    if (!model) return;
    // The wrap keeps the angle in [0, 360). With a fixed step of 0.02 s one call adds 0.6 degrees,
    // so 359.7 becomes 360.3 and then 0.3.
    rotaAngle = std::fmod(rotaAngle + kTurnSpeed * engine::Time::fixedDeltaTime(), 360.0f);
    if (GameObject* root = model->parent()) {
        if (auto* fb = root->GetComponent<FollowBody>()) {
            fb->SetRotat(rotaAngle);
            return;
        }
    }
    // Reached only when the model has no parent or the parent has no FollowBody; the model is then
    // turned directly.
    model->transform()->SetLocalEulerAngles({0, rotaAngle, 0});
}

void PetScene::CheckEnoughMoney(int32_t price) {
    GameObject* btn = buyBtn.get();
    if (!btn) return;
    // Having exactly the price is enough, matching BuyPet, which refuses only when the stars are
    // below it.
    bool enough = Stars() >= price;
    if (auto* button = btn->GetComponent<engine::Button>()) button->interactable = enough;
    if (auto* img = btn->GetComponent<engine::Image>()) img->color = enough ? buyOn : buyOff;
}

// Lays the buttons out by owned level. At 0 the buy button stands alone at x 0; at 1 to 4 choose
// is at -200 and upgrade at 200; at the top level choose stands alone at 0. Each case sets
// positions and visibility anew, because the pet shown before may have left another layout.
void PetScene::SetPetPrice(PetType k) {
    if (!PetManeger::Instance) return;
    int32_t price = PetManeger::Instance->GetPetPrice(k);
    CheckEnoughMoney(price);
    int32_t level = PetManeger::OwnedLevel(k);
    if (level == 0) {
        SetActive(seleBtn, false);
        SetActive(buyBtn, true);
        if (engine::Text* t = buyTxt.get()) t->text = kBuyText;
        if (engine::Image* icon = buyIcon.get()) icon->sprite = buyIconSprite;
        PlaceAt(buyBtn, 0);
    } else {
        SetActive(seleBtn, true);
        if (engine::Text* t = buyTxt.get()) t->text = kUpgradeText;
        if (engine::Image* icon = buyIcon.get()) icon->sprite = upgradeIconSprite;
        PlaceAt(buyBtn, kButtonSide);
        if (level >= PetManeger::kMaxLevel) {
            SetActive(buyBtn, false);
            PlaceAt(seleBtn, 0);
        } else {
            SetActive(buyBtn, true);
            PlaceAt(seleBtn, -kButtonSide);
        }
    }
    if (engine::Text* t = petPriceTxt.get()) {
        t->text = std::to_string(price);
        // At the top level nothing more is for sale: no price to puzzle over.
        if (GameObject* pill = t->gameObject()->parent()) {
            pill->SetActive(level < PetManeger::kMaxLevel);
        }
    }
}

void PetScene::BuyPet() {
    PetType k;
    if (_leaving || !KindOf(_showPetObj.get(), k) || !PetManeger::Instance ||
        !DataManager::Instance) {
        return;
    }
    const int32_t level = PetManeger::OwnedLevel(k);
    // A hidden button can still be pressed by a stray call: nothing goes past level 5.
    if (level >= PetManeger::kMaxLevel) return;
    const int32_t price = PetManeger::Instance->GetPetPrice(k);
    AllGameData& data = DataManager::Instance->MainData;
    // The stars are checked again here against the saved data, so the purchase does not depend on
    // the button's grey state being up to date.
    if (data.StarNum.DataInt() < price) return;
    data.StarNum.ChangeValue(-price);
    const std::string name = NameOf(k);
    // An owned pet already has its entry, which is raised by one (level 2 is stored as 3); a new
    // pet gets an entry at level 1.
    if (level > 0) {
        data.PetName.SetKeyValue(name, level + 1);
        PetManeger::Instance->ChangeTexture(_showPetObj.get(), name, level + 1);
    } else {
        data.PetName.AddKeyValue(name, 1);
    }
    // Buying or upgrading also makes this pet the chosen one, which clears the background of the
    // earlier choice.
    SeleThePet();
    SetSlotBg(k, kChosenBg);
    // Must follow the changes to stars and level: it reads both again, so the button turns to
    // upgrading and goes grey if the remaining stars don't cover the next price.
    SetPetPrice(k);
    RefreshSlotTag(k);
    // level still holds the value from before the purchase, so 0 means a new pet.
    Cheer(k, level == 0);
}

void PetScene::Cheer(PetType k, bool bought) {
    if (SoundManager* sound = SoundManager::Instance.get()) {
        sound->PlayAudio(kCheerEffect);
        sound->PlayAudio(bought ? kCheerBuyClip : kCheerUpgradeClip);
    }
    // The new friend jumps for joy on the turntable.
    if (auto it = petDic.find(k); it != petDic.end() && PetManeger::Instance) {
        if (GameObject* large = it->second.get()) {
            PetManeger::Instance->AnimatPlay(large, kHappyState);
        }
    }
}

// The old slot is reset before the new one is marked. When the pet is already the chosen one both
// are the same slot, and this order leaves it marked.
void PetScene::SeleThePet() {
    PetType k;
    if (_leaving || !KindOf(_showPetObj.get(), k)) return;
    if (!_selePet.empty()) {
        // A saved name that matches no kind gives no value here, and no slot is reset.
        if (auto old = GameDefine::PetTypeFromName(_selePet)) SetSlotBg(*old, kNormalBg);
    }
    _selePet = NameOf(k);
    SetSlotBg(k, kChosenBg);
    if (DataManager::Instance) DataManager::Instance->MainData.PetName.ChangeValue(_selePet);
}

void PetScene::ClickShowPet(GameObject* pet) {
    if (_leaving || !PetManeger::Instance) return;
    PetManeger::Instance->AnimatPlay(pet);
    PetManeger::Instance->PlayAudio(pet);
}

void PetScene::ClickBack() {
    // One way out: a second press while leaving changes nothing.
    if (_leaving) return;
    // Set before the coroutine starts: showing, buying, choosing and touching the large pet all
    // stop on this flag, so nothing alters the pets while SavePet waits.
    _leaving = true;
    if (SoundManager::Instance) SoundManager::Instance->PlayClick();
    StartCoroutine(SavePet());
}

// Moves the grid pets under the loading overlay's object so that they don't go down with this
// scene. The large pets in petDic are not moved.
engine::Routine PetScene::SavePet() {
    GameObject* keeper = Loading::Instance ? Loading::Instance->gameObject() : nullptr;
    if (!keeper) engine::Log::Info("zoo: no loading overlay to keep the pets under");
    for (const auto& ref : petList) {
        GameObject* pet = ref.get();
        // Without an overlay the pets stay in their slots, and the way to the hall still goes on.
        if (!pet || !keeper) continue;
        pet->SetParent(keeper, false);
        // Scale 0 and a far position keep the pets out of sight while they hang under the overlay.
        pet->transform()->SetLocalScale({0, 0, 0});
        pet->transform()->SetLocalPosition({-10000, -10000, -10000});
    }
    co_await engine::WaitForEndOfFrame();
    if (GameSceneManager::Instance) {
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
    } else {
        engine::Log::Info("zoo: no scene router to go back to the hall");
    }
}

// A kind's value is its child index in the grid. A grid with fewer children gives null for the
// kinds beyond it, which callers treat as nothing to draw.
GameObject* PetScene::SlotOf(PetType k) const {
    GameObject* grid = petGrid.get();
    auto i = static_cast<int>(k);
    if (!grid || !IsKind(k) || i >= grid->childCount()) return nullptr;
    return grid->child(i);
}

void PetScene::SetSlotBg(PetType k, int look) {
    GameObject* slot = SlotOf(k);
    auto* img = slot ? slot->GetComponent<engine::Image>() : nullptr;
    if (!img || look < 0 || look > 1) return;
    const SlotLook& bg = itemBg[static_cast<size_t>(look)];
    img->sprite = bg.sprite;
    // With a picture the tint must be white to show it unchanged; without one the colour itself is
    // the card.
    img->color = bg.sprite ? engine::Color::White() : bg.color;
}

// Reads the look back from what the slot's image shows, as no separate record is kept.
int PetScene::SlotBgOf(PetType k) const {
    GameObject* slot = SlotOf(k);
    auto* img = slot ? slot->GetComponent<engine::Image>() : nullptr;
    if (!img) return -1;
    for (int look = 0; look < 2; ++look) {
        const SlotLook& bg = itemBg[static_cast<size_t>(look)];
        // Mirrors SetSlotBg: a look with a picture is matched by picture alone, one without needs
        // an empty sprite and the same colour. If both looks are equal, kNormalBg is returned.
        if (bg.sprite ? img->sprite == bg.sprite : (!img->sprite && img->color == bg.color)) {
            return look;
        }
    }
    return -1;
}

void PetScene::RefreshSlotTag(PetType k) {
    if (!IsKind(k) || !PetManeger::Instance) return;
    const SlotTag& tag = slotTags[static_cast<size_t>(k)];
    int32_t level = PetManeger::OwnedLevel(k);
    if (GameObject* price = tag.priceTag.get()) price->SetActive(level < PetManeger::kMaxLevel);
    if (engine::Text* t = tag.priceTxt.get()) {
        t->text = std::to_string(PetManeger::Instance->GetPetPrice(k));
    }
    for (size_t i = 0; i < tag.pips.size(); ++i) {
        engine::Image* pip = tag.pips[i].get();
        if (!pip) continue;
        pip->gameObject()->SetActive(level > 0);
        // Pip i lights when i is below the level: at level 3 pips 0 to 2 are on, 3 and 4 off. At
        // level 0 all are hidden.
        pip->color = static_cast<int32_t>(i) < level ? pipOn : pipOff;
    }
}
