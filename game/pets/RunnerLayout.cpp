// Layout of the runner game's scene and its item templates.
#include "game/pets/RunnerLayout.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"
#include "game/core/LayoutKit.h"
#include "game/pets/PetGameScene.h"
#include "game/pets/RunnerItems.h"
#include "game/widgets/StarTip.h"

namespace runner {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

using layout::kEdge;
using layout::kHalfH;
using layout::kHalfW;
// Turns the world's x axis up the screen and its y axis to the right (a mirror across the
// diagonal). The same turn on a child of the world undoes it, so that pictures stand upright:
// every picture on the track has it, so that each is drawn as a plain copy (the ground and the
// lane are stored standing for that).
constexpr Vector3 kAlongTrack{180, 0, 90};

const Color kInk = Color::Bytes(62, 48, 36);
const Color kPaper = Color::Bytes(255, 246, 224);
const Color kGrass = Color::Bytes(126, 196, 96);
const Color kSand = Color::Bytes(238, 214, 160);
const Color kPath = Color::Bytes(214, 176, 112);

engine::Image* Picture(GameObject* parent, const std::string& name, const std::string& sprite,
                       Vector2 pos, Vector2 size, Color fallback, float corner = 0) {
    return layout::MakePictureOrPanel(parent, name, sprite, pos, size, fallback, corner);
}

// ---- templates ----------------------------------------------------------------------------

// root "colliderItem" (tag "letter", ColliderItem, trigger area)
//   0 itemImg  the picture of the item
// A letter tile is added after it, as child 1.
GameObject* BuildColliderItem(GameObject* parent) {
    GameObject* root = GameObject::Create("colliderItem", parent);
    root->SetTag(PetGameScene::kLetterTag);
    root->transform()->SetSizeDelta(kItemSize);
    root->transform()->SetLocalEulerAngles(kAlongTrack);
    root->AddComponent<ColliderItem>();
    root->AddComponent<engine::BoxCollider2D>()->size = kItemArea;
    GameObject* picture = GameObject::Create("itemImg", root);
    picture->transform()->SetSizeDelta(kItemSize);
    picture->transform()->SetLocalPosition({0, -30, 0});
    auto* img = picture->AddComponent<engine::Image>();
    img->raycastTarget = false;
    img->fillWithoutSprite = false;
    return root;
}

// root "triggerItem" (an obstacle's trigger area); the obstacle pet is added as child 0.
GameObject* BuildTriggerItem(GameObject* parent) {
    GameObject* root = GameObject::Create("triggerItem", parent);
    root->transform()->SetSizeDelta(kObstacleArea);
    root->transform()->SetLocalEulerAngles(kAlongTrack);
    root->AddComponent<engine::BoxCollider2D>()->size = kObstacleArea;
    root->AddComponent<TriggerItem>()->MainPet = false;
    return root;
}

// ---- the track ----------------------------------------------------------------------------

// A track tile: the ground, the two lanes and, when it starts, its checkerboard on top.
GameObject* BuildTile(GameObject* world, int i) {
    GameObject* tile = GameObject::Create("Tile" + std::to_string(i), world);
    tile->transform()->SetLocalPosition({PetGameScene::kTileSpacing * static_cast<float>(i), 0, 0});
    tile->transform()->SetLocalScale({kTileScale, kTileScale, 1});
    // Sizes across and along the track, as they stand on the screen.
    const float along = BGcell::row_num * 200.0f, across = BGcell::col_num * 200.0f;
    engine::Image* ground =
        Picture(tile, "Ground", "ui/runner/ground", {0, 0}, {across, along}, kSand);
    ground->preserveAspect = false;
    ground->transform()->SetLocalEulerAngles(kAlongTrack);
    for (int side = 0; side < 2; ++side) {
        float y = (side == 0 ? -PetGameScene::kItemLaneY : PetGameScene::kItemLaneY) / kTileScale;
        engine::Image* lane = Picture(tile, side == 0 ? "LaneL" : "LaneR", "ui/runner/lane", {0, y},
                                      {240 / kTileScale, along}, kPath);
        lane->preserveAspect = false;
        lane->transform()->SetLocalEulerAngles(kAlongTrack);
    }
    auto* cells = tile->AddComponent<BGcell>();
    cells->cellImg = engine::Resources::LoadSprite("ui/runner/cell");
    cells->cellTurn = kAlongTrack;
    return tile;
}

GameObject* BuildWorld(GameObject* canvas, PetGameScene* game) {
    GameObject* track = layout::MakeNode(canvas, kTrack, kPetOnScreen, {0, 0});
    track->transform()->SetLocalEulerAngles(kAlongTrack);
    GameObject* world = layout::MakeNode(track, kWorld, {0, 0}, {0, 0});
    game->bgParent = world;
    for (int i = 0; i < kTileCount; ++i) game->bgs.emplace_back(BuildTile(world, i));

    // The finish: a chequered band across the track.
    engine::Image* finish = Picture(world, kFinish, "ui/runner/finish", {0, 0},
                                    {BGcell::col_num * 200.0f * kTileScale, 140}, kInk);
    finish->preserveAspect = false;
    finish->transform()->SetLocalEulerAngles(kAlongTrack);
    game->endPos = finish->gameObject();

    GameObject* holder =
        layout::MakeNode(world, kPetHolder, {0, PetGameScene::kLeftLane}, kPetArea);
    holder->transform()->SetLocalEulerAngles(kAlongTrack);
    holder->SetTag("Player");
    holder->AddComponent<engine::BoxCollider2D>()->size = kPetArea;
    holder->AddComponent<TriggerItem>()->MainPet = true;
    game->petObj = holder;
    return world;
}

// ---- the screen ---------------------------------------------------------------------------

GameObject* ArrowButton(GameObject* parent, const char* name, Vector2 pos, bool left) {
    const Vector2 size{240, 240};
    GameObject* btn = layout::MakeButton(parent, name, "", pos, size, layout::kOrange);
    if (auto* img = btn->GetComponent<engine::Image>()) img->cornerRadius = size.x / 2;
    engine::Image* arrow =
        Picture(btn, "Icon", "ui/runner/arrow", {0, 0}, {200, 200}, layout::kCream, 40);
    if (!left) arrow->transform()->SetLocalEulerAngles({0, 180, 0});
    return btn;
}

void BuildHud(GameObject* canvas, PetGameScene* game) {
    // The distance, upper left: a flag and the metres run.
    GameObject* meter = layout::MakePanel(
        canvas, "MeterPanel", {-kHalfW + kEdge + 200, kHalfH - kEdge - 60}, {400, 120}, kPaper, 60);
    Picture(meter, "Flag", "ui/runner/flag", {-140, 0}, {96, 96}, kInk, 10);
    engine::Text* meterTxt = layout::MakeText(meter, kMeterTxt, "0", {50, 0}, {280, 110}, 72, kInk,
                                              engine::FontFace::Sans);
    meterTxt->bold = true;
    game->meterTxt = meterTxt;

    // The stars of this run, upper right; flying stars aim at the star (child 0).
    // Wide enough for five digits.
    GameObject* stars = layout::MakePanel(
        canvas, "StarPanel", {kHalfW - kEdge - 200, kHalfH - kEdge - 60}, {400, 120}, kPaper, 60);
    engine::Text* starTxt = layout::MakeText(stars, kStarTxt, "0", {50, 0}, {270, 110}, 72, kInk,
                                             engine::FontFace::Sans);
    starTxt->bold = true;
    Picture(starTxt->gameObject(), "Star", "ui/star", {-180, 0}, {100, 100}, layout::kYellow, 50);
    game->starTxt = starTxt;
}

void BuildEndPanel(GameObject* canvas, PetGameScene* game) {
    GameObject* cover = layout::MakeFullPanel(canvas, kAddTip, Color(0, 0, 0, 0.45f), true);
    layout::MakePanel(cover, "Box", {0, 0}, {1100, 700}, kPaper, 60, true);
    Picture(cover, "Star", "ui/star", {-200, 170}, {180, 180}, layout::kYellow, 90);
    engine::Text* add = layout::MakeText(cover, kAddStarTxt, "0", {60, 170}, {360, 200}, 120,
                                         Color::Bytes(176, 96, 0), engine::FontFace::Sans);
    add->bold = true;
    game->addStarTxt = add;
    Picture(cover, "TotalStar", "ui/star", {-200, -10}, {110, 110}, layout::kYellow, 55);
    engine::Text* total = layout::MakeText(cover, kOriginTxt, "0", {60, -10}, {360, 140}, 90, kInk,
                                           engine::FontFace::Sans);
    total->bold = true;
    game->originTxt = total;
    GameObject* hall = layout::MakeButton(cover, kEndBtn, "", {0, -210}, {440, 200},
                                          Color::Bytes(41, 98, 160), "ui/button/blue");
    layout::MakePictureOrPanel(hall, "Icon", "ui/home", {-120, 0}, {120, 120}, layout::kOrange, 20);
    layout::MakeText(hall, "Label", "回大厅", {60, 0}, {260, 180}, 64, Color::Bytes(16, 40, 80))
        ->bold = true;
    hall->SetActive(false);
    game->endBtn = hall;
    game->addTipObj = cover;
    cover->SetActive(false);
}

}  // namespace

void BuildRunnerScene() {
    GameObject* canvas = layout::MakeCanvas("Canvas");
    Picture(canvas, "Background", "ui/runner/bg", {0, 0},
            {engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight}, kGrass)
        ->preserveAspect = false;

    // The controller's own object: pooled items wait here and stars fly across it.
    GameObject* host = GameObject::Create(kGame, canvas);
    host->transform()->Stretch();
    auto* game = host->AddComponent<PetGameScene>();
    BuildWorld(canvas, game);

    // Touches on the track change lane: a sideways swipe, or a tap on either half.
    GameObject* touch = layout::MakeFullPanel(canvas, kTouchArea, Color(0, 0, 0, 0), true);
    auto* trigger = touch->AddComponent<engine::EventTrigger>();
    engine::Ref<PetGameScene> ref(game);
    trigger->onPointerDown = [ref](engine::PointerEventData& e) {
        if (PetGameScene* g = ref.get()) g->TouchDown(e.canvasPosition);
    };
    trigger->onPointerUp = [ref](engine::PointerEventData& e) {
        if (PetGameScene* g = ref.get()) g->TouchUp(e.canvasPosition);
    };

    BuildHud(canvas, game);
    // Back to the hall, under the distance.
    GameObject* back = layout::MakeButton(
        canvas, kBackBtn, "",
        {-kHalfW + kEdge + layout::kBackSize / 2, kHalfH - kEdge - 160 - layout::kBackSize / 2},
        {layout::kBackSize, layout::kBackSize}, layout::kBlue, "ui/button/round");
    layout::MakePictureOrPanel(back, "Icon", "ui/back", {0, 6}, {128, 128}, layout::kBlue, 20);
    game->backBtn = back;
    GameObject* arrows = layout::MakeNode(canvas, kArrows, {0, 0}, {0, 0});
    arrows->transform()->Stretch();
    const float y = -kHalfH + kEdge + 140;
    game->arrowLeft = ArrowButton(arrows, kArrowLeft, {-kHalfW + kEdge + 160, y}, true);
    game->arrowRight = ArrowButton(arrows, kArrowRight, {kHalfW - kEdge - 160, y}, false);

    engine::Image* tip =
        Picture(canvas, kTimeTip, "ui/runner/num3", {0, 120}, {300, 300}, layout::kOrange, 150);
    tip->gameObject()->SetActive(false);
    game->TimeTip = tip;
    game->numSprite = {nullptr, engine::Resources::LoadSprite("ui/runner/num1"),
                       engine::Resources::LoadSprite("ui/runner/num2"),
                       engine::Resources::LoadSprite("ui/runner/num3")};

    // Flying stars over everything but the end panel.
    host->SetSiblingIndex(canvas->childCount());
    BuildEndPanel(canvas, game);
}

void RegisterRunner() {
    engine::Resources::RegisterTemplate("prefab/colliderItem", BuildColliderItem);
    engine::Resources::RegisterTemplate("prefab/triggerItem", BuildTriggerItem);
    RegisterStarTipTemplate();
    engine::SceneManager::Register(std::string(GameDefine::ToName(GameDefine::SceneType::petGame)),
                                   BuildRunnerScene);
    RegisterRunnerVerbs();
}

}  // namespace runner
