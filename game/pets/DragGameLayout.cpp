// Layout of the drag game's scene and its item templates.
#include "game/pets/DragGameLayout.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"
#include "game/core/LayoutKit.h"
#include "game/core/StarEnent.h"
#include "game/pets/DragAlphabetGame.h"
#include "game/pets/DragGameGuide.h"
#include "game/pets/FruitxItem.h"

namespace drag_game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

using layout::kHalfH;
using layout::kHalfW;
// The board is wider than the canvas so that, drawn at kBoardScale, it covers it all; it is
// nudged so that its five columns sit in the middle.
constexpr Vector2 kBoardOffset{48, -10};
constexpr Vector2 kBoardSize{(engine::Screen::kReferenceWidth + 2 * 48) / kBoardScale,
                             (engine::Screen::kReferenceHeight + 2 * 10) / kBoardScale};
// The tongues: a pink strip of this height from each corner of the eater's mouth.
constexpr float kTongueHeight = 34;
constexpr Vector2 kTipSize{64, 64};
constexpr Vector2 kTongueBase[2] = {{-70, -22}, {70, -22}};

const Color kPaper = Color::Bytes(255, 246, 224);

// ---- item templates -----------------------------------------------------------------------

// root (220 x 220, FruitxItem)
//   0 itemImg  the fruit or gift picture
//   1 eyeImg   its eyes, in the same frame
// The letter tile or word the board adds comes after them and covers the upper part of the
// picture with its see-through badge; the board then brings the eyes to the front.
GameObject* BuildItem(const char* name, GameObject* parent) {
    GameObject* root = GameObject::Create(name, parent);
    root->transform()->SetSizeDelta(kItemSize);
    auto* item = root->AddComponent<FruitxItem>();
    auto makeImage = [root](const char* child) {
        GameObject* go = GameObject::Create(child, root);
        go->transform()->SetSizeDelta(kItemSize);
        // a little below the item's centre, so the letter above leaves most of the fruit seen
        go->transform()->SetLocalPosition({0, -40, 0});
        auto* img = go->AddComponent<engine::Image>();
        img->raycastTarget = false;
        img->fillWithoutSprite = false;
        img->preserveAspect = true;
        return img;
    };
    item->itemImg = makeImage("itemImg");
    item->eyeImg = makeImage("eyeImg");
    return root;
}

// The reward star, when the lesson has not registered its own.
GameObject* BuildStar(GameObject* parent) {
    GameObject* root = GameObject::Create("starTip", parent);
    root->transform()->SetSizeDelta({120, 120});
    auto* img = root->AddComponent<engine::Image>();
    img->raycastTarget = false;
    img->sprite = engine::Resources::LoadSprite("ui/star");
    if (!img->sprite) {
        img->color = layout::kYellow;
        img->cornerRadius = 60;
    }
    return root;
}

// ---- the star counter ---------------------------------------------------------------------

// The counter in the upper right corner; stars fly to its star picture.
GameObject* BuildStarCounter(GameObject* canvas) {
    constexpr float kHeight = 120;
    const Vector2 size{kHeight * layout::kStarCounterAspect, kHeight};
    StarEnent* counter = layout::MakeStarCounter(
        canvas, kStarCounter, {kHalfW - 40 - size.x / 2, kHalfH - 40 - size.y / 2}, kHeight);
    GameObject* star = counter->gameObject()->FindChild("Star");
    return star ? star : counter->gameObject();
}

// ---- the end panel ------------------------------------------------------------------------

GameObject* BuildEndTip(GameObject* canvas, DragAlphabetGame* game) {
    // The dimmed cover takes every touch while the panel is open.
    GameObject* cover = layout::MakeFullPanel(canvas, kEndTip, Color(0, 0, 0, 0.45f), true);
    layout::MakePanel(cover, "Box", {0, 0}, {1200, 620}, kPaper, 60);
    layout::MakePictureOrPanel(cover, "Star", "ui/star", {0, 170}, {160, 160}, layout::kYellow, 80);
    engine::Ref<DragAlphabetGame> ref(game);
    const Vector2 size{440, 220};
    GameObject* next = layout::MakeButton(cover, kNextLetterBtn, "", {-260, -100}, size,
                                          Color::Bytes(30, 110, 60), "ui/button/green");
    layout::ButtonOf(next)->AddListener([ref] {
        if (DragAlphabetGame* g = ref.get()) g->ToLearnNextLetter();
    });
    auto* nextArrow = layout::MakePictureOrPanel(next, "Icon", "ui/back", {-130, 0}, {120, 120},
                                                 layout::kBlue, 20);
    nextArrow->transform()->SetLocalEulerAngles({0, 180, 0});  // the arrow points ahead
    layout::MakeText(next, "Label", "下一个", {60, 0}, {260, 200}, 64, Color::Bytes(20, 60, 30))
        ->bold = true;

    GameObject* hall = layout::MakeButton(cover, kHallBtn, "", {260, -100}, size,
                                          Color::Bytes(41, 98, 160), "ui/button/blue");
    layout::ButtonOf(hall)->AddListener([ref] {
        if (DragAlphabetGame* g = ref.get()) g->BackToHall();
    });
    layout::MakePictureOrPanel(hall, "Icon", "ui/home", {-130, 0}, {120, 120}, layout::kOrange, 20);
    layout::MakeText(hall, "Label", "回大厅", {60, 0}, {260, 200}, 64, Color::Bytes(16, 40, 80))
        ->bold = true;
    cover->SetActive(false);
    return cover;
}

// ---- the eater ----------------------------------------------------------------------------

// A tongue: a strip stretched from its base (pivot at the base), the tip as child 0 at its
// far end.
GameObject* BuildTongue(GameObject* eater, int i) {
    GameObject* tongue = GameObject::Create("Tongue" + std::to_string(i), eater);
    engine::Transform* t = tongue->transform();
    t->SetPivot({0, 0.5f});
    t->SetSizeDelta({0, kTongueHeight});
    t->SetAnchoredPosition(kTongueBase[i]);
    auto* img = tongue->AddComponent<engine::Image>();
    img->raycastTarget = false;
    img->sprite = engine::Resources::LoadSprite("ui/eater/tongue");
    if (!img->sprite) img->color = layout::kPink;
    img->cornerRadius = kTongueHeight / 2;

    GameObject* tip = GameObject::Create("Tip", tongue);
    tip->transform()->SetAnchors({1, 0.5f}, {1, 0.5f});
    tip->transform()->SetSizeDelta(kTipSize);
    auto* tipImg = tip->AddComponent<engine::Image>();
    tipImg->raycastTarget = false;
    tipImg->sprite = engine::Resources::LoadSprite("ui/eater/tip");
    if (!tipImg->sprite) {
        tipImg->color = layout::kPink;
        tipImg->cornerRadius = kTipSize.x / 2;
    }
    tip->SetActive(false);  // shown while the tongue is out
    return tongue;
}

}  // namespace

void BuildDragGameScene() {
    GameObject* canvas = layout::MakeCanvas("Canvas");

    GameObject* board = layout::MakeNode(canvas, kBoard, kBoardOffset, kBoardSize);
    board->transform()->SetLocalScale({kBoardScale, kBoardScale, 1});
    board->AddComponent<engine::Image>()->raycastTarget = true;

    // The fixed eater and its tongues.
    engine::Image* body = layout::MakePictureOrPanel(board, kEater, "ui/eater/body", kEaterPos,
                                                     kEaterSize, layout::kGreen, 120);
    GameObject* eater = body->gameObject();
    GameObject* tongue0 = BuildTongue(eater, 0);
    GameObject* tongue1 = BuildTongue(eater, 1);
    // Where items are fed to a pet: around the spot the pet starts from.
    GameObject* petTarget = layout::MakeNode(board, kPetTarget, kPetTargetPos, kPetTargetSize);

    GameObject* star = BuildStarCounter(canvas);

    auto* game = board->AddComponent<DragAlphabetGame>();
    game->targetObj = eater;
    game->targetObj2 = petTarget;
    game->tongueObj = {engine::Ref<GameObject>(tongue0), engine::Ref<GameObject>(tongue1)};
    game->starPos = star;

    // The instruction and the hand hint.
    auto* guide = board->AddComponent<DragGameGuide>();
    guide->game = game;
    engine::Image* hand = layout::MakePictureOrPanel(board, kHand, "ui/hand", {0, 0}, kHandSize,
                                                     Color::White(), kHandSize.x / 2);
    hand->gameObject()->SetActive(false);
    guide->hand = hand->gameObject();

    // Back to the hall, as on every screen; over the board, under the end panel.
    GameObject* back = layout::MakeButton(
        canvas, kBackBtn, "",
        {-kHalfW + 40 + layout::kBackSize / 2, kHalfH - 40 - layout::kBackSize / 2},
        {layout::kBackSize, layout::kBackSize}, layout::kBlue, "ui/button/round");
    layout::MakePictureOrPanel(back, "Icon", "ui/back", {0, 6}, {128, 128}, layout::kBlue, 20);
    engine::Ref<DragAlphabetGame> backRef(game);
    layout::ButtonOf(back)->AddListener([backRef] {
        if (DragAlphabetGame* g = backRef.get()) g->BackToHall();
    });

    game->endTipObj = BuildEndTip(canvas, game);

    // The board's pointer events.
    auto* trigger = board->AddComponent<engine::EventTrigger>();
    engine::Ref<DragAlphabetGame> ref(game);
    auto bind = [ref](void (DragAlphabetGame::*handler)()) {
        return [ref, handler](engine::PointerEventData&) {
            if (DragAlphabetGame* g = ref.get()) (g->*handler)();
        };
    };
    trigger->onPointerDown = bind(&DragAlphabetGame::PointDown);
    trigger->onPointerClick = bind(&DragAlphabetGame::PointClick);
    trigger->onBeginDrag = bind(&DragAlphabetGame::BeginDrag);
    trigger->onDrag = bind(&DragAlphabetGame::Drag);
    trigger->onEndDrag = bind(&DragAlphabetGame::DragEnd);
}

void RegisterDragGame() {
    engine::Resources::RegisterTemplate(
        "prefab/itemFruit", [](GameObject* parent) { return BuildItem("itemFruit", parent); });
    engine::Resources::RegisterTemplate(
        "prefab/itemBomb", [](GameObject* parent) { return BuildItem("itemBomb", parent); });
    if (!engine::Resources::HasTemplate("prefab/starTip")) {
        engine::Resources::RegisterTemplate("prefab/starTip", BuildStar);
    }
    engine::SceneManager::Register(std::string(GameDefine::ToName(GameDefine::SceneType::dragGame)),
                                   BuildDragGameScene);
    RegisterDragGameVerbs();
}

}  // namespace drag_game
