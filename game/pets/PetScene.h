// PetScene: the pet zoo's controller. The ten pets stand in a grid; a touched pet is shown
// large on a turntable with its price, and the child buys it, upgrades it up to level 5 or
// chooses it as the pet that comes along.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"

class PetScene : public engine::Component {
  public:
    static constexpr float kStartAngle = 120;
    // Degrees the turntable turns per second of fixed time steps.
    static constexpr float kTurnSpeed = 30;
    static constexpr float kLargeScale = 2;
    // Where a grid pet stands in its slot, and where the buy and choose buttons go either
    // side of the centre when both are shown.
    static constexpr engine::Vector3 kGridPetPos{0, 70, 0};
    static constexpr float kButtonSide = 200;
    static constexpr const char* kBuyText = "购买";
    static constexpr const char* kUpgradeText = "升级";
    // The gentle "not yet" of a touch on the grey buy button.
    static constexpr const char* kRefuseSound = "game/click_error";
    // The cheer of a purchase: a jingle, a word of joy and a happy jump of the pet.
    static constexpr const char* kCheerEffect = "game/Win01";
    static constexpr const char* kCheerBuyClip = "guide/cheer-buy";
    static constexpr const char* kCheerUpgradeClip = "guide/cheer-upgrade";
    static constexpr int kHappyState = 8;
    static constexpr int kNormalBg = 0;
    static constexpr int kChosenBg = 1;

    // A slot background: its picture, and the colour of the plain card drawn without one.
    struct SlotLook {
        engine::SpritePtr sprite;
        engine::Color color = engine::Color::White();
    };
    // What a slot shows beside its pet: the next price (hidden at level 5) and a pip for
    // each level reached.
    struct SlotTag {
        engine::Ref<engine::GameObject> priceTag;
        engine::Ref<engine::Text> priceTxt;
        std::array<engine::Ref<engine::Image>, 5> pips;
    };

    // Set in the layout.
    engine::Ref<engine::GameObject> petGrid;  // child i: the slot of the kind of value i
    engine::Ref<engine::GameObject> rotaPlace;
    engine::Ref<engine::GameObject> BackBtn;
    engine::Ref<engine::GameObject> buyBtn;
    engine::Ref<engine::GameObject> seleBtn;
    engine::Ref<engine::GameObject> btnArray;
    engine::Ref<engine::Text> buyTxt;
    engine::Ref<engine::Text> petPriceTxt;
    std::array<SlotLook, 2> itemBg;
    // Optional extras of the layout: the slot tags, the buy button's icon with its pictures
    // for buying and upgrading, the pip colours, and the buy button's colours when the child
    // can and cannot pay.
    std::array<SlotTag, GameDefine::kPetTypeCount> slotTags;
    engine::Ref<engine::Image> buyIcon;
    engine::SpritePtr buyIconSprite, upgradeIconSprite;
    engine::Color pipOn = engine::Color::White(), pipOff = engine::Color::White();
    engine::Color buyOn = engine::Color::White(), buyOff = engine::Color::White();

    // Run-time state.
    std::vector<engine::Ref<engine::GameObject>> petList;
    std::map<GameDefine::PetType, engine::Ref<engine::GameObject>> petDic;
    engine::Ref<engine::GameObject> _showPetObj;
    engine::Ref<engine::GameObject> _showPet;
    float rotaAngle = kStartAngle;
    std::string _selePet;
    engine::Vector3 outPos{-10000, 10000, 0};

    // Music, buttons, the saved choice, the grid; then the held load is let in.
    void Start() override;
    // Turns the shown pet.
    void Update() override;

    void GetAllPet();
    void ShowPet(engine::GameObject* pet);
    void HidePet();
    void SetPetPrice(GameDefine::PetType k);
    void CheckEnoughMoney(int32_t price);
    void BuyPet();
    void SeleThePet();
    void ClickShowPet(engine::GameObject* pet);
    // Cheers a purchase of kind k (bought: a new pet; otherwise an upgrade).
    void Cheer(GameDefine::PetType k, bool bought);
    void ClickBack();

    // The slot background (kNormalBg or kChosenBg) of kind k's slot.
    void SetSlotBg(GameDefine::PetType k, int look);
    // The tag of kind k's slot, after its price or level changed.
    void RefreshSlotTag(GameDefine::PetType k);
    // The slot of kind k, or null.
    engine::GameObject* SlotOf(GameDefine::PetType k) const;
    // Which background kind k's slot shows (kNormalBg, kChosenBg, or -1 for neither).
    int SlotBgOf(GameDefine::PetType k) const;
    // The kind of a pet object, when it is one.
    static bool KindOf(engine::GameObject* pet, GameDefine::PetType& out);

    bool leaving() const { return _leaving; }

  private:
    engine::Routine SavePet();
    bool _leaving = false;
};
