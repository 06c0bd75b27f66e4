// The hall's layout builder and its scene registration.
#include "game/hall/HallLayout.h"

#include <algorithm>
#include <string>

#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"
#include "game/core/LayoutKit.h"
#include "game/core/StarEnent.h"
#include "game/hall/StartScene.h"

namespace hall {
namespace {

using engine::Color;
using engine::FontFace;
using engine::GameObject;
using engine::Vector2;

using layout::kEdge;
using layout::kHalfH;
using layout::kHalfW;

const Color kSky = Color::Bytes(206, 236, 250);
const Color kGrass = Color::Bytes(140, 204, 106);
const Color kGrassEdge = Color::Bytes(112, 180, 84);
const Color kBoardFrame = Color::Bytes(150, 98, 58);
const Color kBoardGreen = Color::Bytes(36, 72, 56);
const Color kSlotMark = Color(1, 1, 1, 0.07f);
// Button grounds dark enough for white labels (contrast above 5:1).
const Color kSchoolBlue = Color::Bytes(41, 98, 160);
const Color kZooGreen = Color::Bytes(30, 110, 60);
const Color kRunBrown = Color::Bytes(160, 82, 20);
const Color kExamRed = Color::Bytes(176, 48, 40);
const Color kPracticeOrange = Color::Bytes(178, 84, 14);
const Color kDim = Color(0, 0, 0, 0.55f);

// The area buttons' pictures.
constexpr const char* kEarPicture = "ui/ear";
constexpr const char* kCatPicture = "chibi_pets_pack/Textures/cat_01";
constexpr const char* kPonyPicture = "chibi_pets_pack/Textures/pony_01";
constexpr const char* kStarPicture = "ui/star";
constexpr const char* kLockPicture = "ui/lock";

// A picture of a sprite fitted into size, or a soft disc of color when the sprite is missing.
void PictureOr(GameObject* parent, const std::string& name, const std::string& sprite, Vector2 pos,
               Vector2 size, Color fallback) {
    if (engine::Resources::LoadSprite(sprite)) {
        layout::MakePicture(parent, name, sprite, pos, size);
    } else {
        float d = std::min(size.x, size.y) * 0.8f;
        layout::MakePanel(parent, name, pos, {d, d}, fallback, d / 2);
    }
}

// A big area button: a coloured rounded ground, a picture above and a Kai label below.
GameObject* AreaButton(GameObject* parent, const std::string& name, const std::string& label,
                       Vector2 pos, Vector2 size, Color color, const std::string& sprite) {
    GameObject* btn = layout::MakeButton(parent, name, "", pos, size, color);
    const float picture = std::min(200.0f, size.x - 30);
    PictureOr(btn, "Picture", sprite, {0, 38}, {picture, picture}, layout::kYellow);
    layout::MakeText(btn, "Label", label, {0, -size.y / 2 + 58}, {size.x - 20, 90},
                     size.x >= 280 ? 68 : 60, Color::White())
        ->bold = true;
    return btn;
}

// A padlock in the upper right corner of an area button, hidden until the button is locked.
GameObject* ButtonLock(GameObject* btn, Vector2 size, const std::string& name) {
    GameObject* lock = layout::MakePanel(btn, name, {size.x / 2 - 56, size.y / 2 - 56}, {100, 100},
                                         layout::kCream, 50);
    PictureOr(lock, "Lock", kLockPicture, {0, 0}, {72, 72}, layout::kInk);
    lock->SetActive(false);
    return lock;
}

// The letter chart's button: a card of letters like a first reading book, and its label.
GameObject* SchoolButton(GameObject* parent, Vector2 pos, Vector2 size) {
    GameObject* btn = layout::MakeButton(parent, "SchoolBtn", "", pos, size, kSchoolBlue);
    const Vector2 card{380, 250};
    const float cardX = -size.x / 2 + 40 + card.x / 2;
    // Two pages side by side.
    layout::MakePanel(btn, "Book", {cardX, 0}, card + Vector2(16, 16), Color::Bytes(236, 200, 120),
                      26);
    layout::MakePanel(btn, "PageLeft", {cardX - card.x / 4 - 2, 0}, {card.x / 2 - 4, card.y},
                      layout::kCream, 20);
    layout::MakePanel(btn, "PageRight", {cardX + card.x / 4 + 2, 0}, {card.x / 2 - 4, card.y},
                      layout::kCream, 20);
    struct Glyph {
        const char* text;
        Vector2 at;
        Color color;
    };
    const Glyph glyphs[] = {
        {"a", {cardX - card.x / 4 - 2, 40}, Color::Bytes(196, 52, 48)},
        {"o", {cardX + card.x / 4 + 2, 40}, Color::Bytes(32, 110, 60)},
        {"b", {cardX - card.x / 4 - 2, -62}, Color::Bytes(41, 90, 160)},
        {"e", {cardX + card.x / 4 + 2, -62}, Color::Bytes(140, 60, 150)},
    };
    for (const Glyph& g : glyphs) {
        layout::MakeText(btn, std::string("Glyph_") + g.text, g.text, g.at, {170, 110}, 96, g.color,
                         FontFace::Andika)
            ->bold = true;
    }
    const float labelLeft = cardX + card.x / 2 + 20;
    const float labelWidth = size.x / 2 - 30 - labelLeft;
    layout::MakeText(btn, "Label", "学拼音", {labelLeft + labelWidth / 2, 0}, {labelWidth, 170},
                     128, Color::White())
        ->bold = true;
    return btn;
}

// The board of collected pictures: a framed chalkboard with faint slot marks.
GameObject* Board(GameObject* parent) {
    const Vector2 grid{kSlotColumns * kSlotSize.x + (kSlotColumns - 1) * 6.0f,
                       2 * kSlotSize.y + 8.0f};
    const Vector2 board = grid + Vector2(48, 28);
    layout::MakePanel(parent, "BoardFrame", kBoardPos, board + Vector2(24, 24), kBoardFrame, 34);
    GameObject* panel = layout::MakePanel(parent, kBoard, kBoardPos, board, kBoardGreen, 24);
    GameObject* slots = layout::MakeNode(panel, "letterSpriteGrid", {0, 0}, grid);
    auto* group = slots->AddComponent<engine::GridLayoutGroup>();
    group->cellSize = kSlotSize;
    group->spacing = {6, 8};
    group->columns = kSlotColumns;
    for (int i = 0; i < kSlotCount; ++i) {
        layout::MakePanel(slots, "Slot" + std::to_string(i), {0, 0}, kSlotSize, kSlotMark, 14);
    }
    return slots;
}

// A soft cloud of three overlapping discs.
void Cloud(GameObject* parent, const std::string& name, Vector2 pos, float width) {
    GameObject* cloud = layout::MakeNode(parent, name, pos, {width, width * 0.4f});
    const Color white = Color(1, 1, 1, 0.9f);
    layout::MakePanel(cloud, "Base", {0, -width * 0.06f}, {width, width * 0.28f}, white,
                      width * 0.14f);
    layout::MakePanel(cloud, "Left", {-width * 0.18f, width * 0.04f},
                      {width * 0.36f, width * 0.36f}, white, width * 0.18f);
    layout::MakePanel(cloud, "Right", {width * 0.14f, width * 0.08f},
                      {width * 0.44f, width * 0.44f}, white, width * 0.22f);
}

// The pet's kennel at the back of the yard: a wooden box, a red roof and a dark doorway.
void Kennel(GameObject* parent, Vector2 base) {
    GameObject* kennel = layout::MakeNode(parent, "Kennel", base, {0, 0});
    const Vector2 body{150, 108};
    layout::MakePanel(kennel, "Body", {0, body.y / 2}, body, Color::Bytes(206, 150, 92), 10);
    // The roof: a square turned on its corner, its lower half hidden behind the body.
    GameObject* roof =
        layout::MakePanel(kennel, "Roof", {0, body.y}, {124, 124}, Color::Bytes(196, 72, 58), 14);
    roof->transform()->SetLocalEulerAngles({0, 0, 45});
    roof->SetSiblingIndex(0);
    layout::MakePanel(kennel, "Door", {0, 36}, {60, 72}, Color::Bytes(70, 44, 30), 28);
}

// The information panel: a dimmed backdrop that takes every touch, a card with a note for
// parents and a close button.
GameObject* InfoPanel(GameObject* parent, GameObject*& closeBtn) {
    GameObject* tip = layout::MakeFullPanel(parent, "TipObj", kDim, true);
    const Vector2 card{1340, 860};
    layout::MakePanel(tip, "Card", {0, 0}, card, layout::kCream, 48, true);
    layout::MakeText(tip, "Title", "给家长的话", {0, 340}, {1200, 110}, 76, layout::kInk)->bold =
        true;
    engine::Text* body = layout::MakeText(tip, "Body",
                                          "“拼音宠物”陪孩子学拼音：声母、韵母和整体认读音节。\n"
                                          "每个字母都会读出声音、一笔一笔写出来，再配上例词。\n"
                                          "学完一课得到一颗星星，星星可以领养宠物、给宠物升级。\n"
                                          "学完一类字母，要先通过考试，才能学下一类。\n"
                                          "喂宠物和跑酷小游戏也能赢星星。\n"
                                          "建议每次玩十五到二十分钟，陪孩子一起读一读。\n"
                                          "学习进度只保存在这台设备上。",
                                          {0, 40}, {1220, 440}, 44, layout::kInk);
    body->alignment = engine::TextAnchor::MiddleLeft;
    closeBtn = layout::MakeButton(tip, "tipCloseBtn", "关闭", {-220, -card.y / 2 + 40 + 90},
                                  {340, 180}, kSchoolBlue, "", 72);
    // The way into the parents' corner, behind its gate.
    layout::MakeButton(tip, "ParentsBtn", "家长设置", {220, -card.y / 2 + 40 + 90}, {400, 180},
                       Color::Bytes(96, 96, 104), "", 64);
    tip->SetActive(false);
    return tip;
}

}  // namespace

StartScene* BuildHall() {
    GameObject* canvas = layout::MakeCanvas("Canvas");
    auto* hall = canvas->AddComponent<StartScene>();

    layout::MakeFullPanel(canvas, "Sky", kSky);
    // Grass over the lower part of the screen; the pet walks on it, the buttons stand on it.
    const float grassTop = 60;
    const float grassH = grassTop + kHalfH;
    layout::MakePanel(canvas, "GrassEdge", {0, grassTop - grassH / 2 + 6},
                      {engine::Screen::kReferenceWidth, grassH + 12}, kGrassEdge, 0);
    layout::MakePanel(canvas, "Grass", {0, grassTop - grassH / 2 - 6},
                      {engine::Screen::kReferenceWidth, grassH}, kGrass, 0);

    Cloud(canvas, "Cloud1", {-560, 175}, 220);
    Cloud(canvas, "Cloud2", {-190, 130}, 160);
    Kennel(canvas, {-830, 30});

    hall->letterSpriteGrid = Board(canvas);
    layout::MakeStarCounter(
        canvas, kStarCounter,
        {-kHalfW + kEdge + 55 * layout::kStarCounterAspect, kHalfH - kEdge - 55}, 110);

    // The yard: the pet walks up to 320 units either side of petpos and 170 above and below.
    hall->petpos = layout::MakeNode(canvas, "petpos", kPetPos, {0, 0});

    // Area buttons on the right: the letter chart wide on top; practice, zoo, runner game and
    // exam below, all four of one size.
    const float right = kHalfW - kEdge;  // right edge of the button block
    const float blockW = 1000, gap = 40;
    const float left = right - blockW;
    const Vector2 wide{blockW, 330};
    const Vector2 small{(blockW - 3 * gap) / 4, 330};
    const float bottomY = -kHalfH + kEdge + 10 + small.y / 2;
    const float topY = bottomY + small.y / 2 + gap + wide.y / 2;
    hall->SchoolBtn = SchoolButton(canvas, {left + blockW / 2, topY}, wide);
    float x = left + small.x / 2;
    GameObject* practice = AreaButton(canvas, "PracticeBtn", "练一练", {x, bottomY}, small,
                                      kPracticeOrange, kEarPicture);
    hall->PracticeBtn = practice;
    hall->practiceLock = ButtonLock(practice, small, "PracticeLock");
    x += small.x + gap;
    hall->ZooBtn =
        AreaButton(canvas, "ZooBtn", "宠物园", {x, bottomY}, small, kZooGreen, kCatPicture);
    x += small.x + gap;
    GameObject* run =
        AreaButton(canvas, "TestWordBtn", "跑酷", {x, bottomY}, small, kRunBrown, kPonyPicture);
    hall->TestWordBtn = run;
    // A lock on the runner game while there is no pet to run with.
    hall->petLock = ButtonLock(run, small, "PetLock");
    x += small.x + gap;
    hall->ExamBtn =
        AreaButton(canvas, "ExamBtn", "考试", {x, bottomY}, small, kExamRed, kStarPicture);

    // The information button, small and round in the upper right corner.
    const float info = 160;
    GameObject* infoBtn =
        layout::MakeButton(canvas, "InfoBtn", "", {right - info / 2, kHalfH - kEdge - info / 2},
                           {info, info}, Color::Bytes(110, 70, 150));
    infoBtn->GetComponent<engine::Image>()->cornerRadius = info / 2;
    layout::MakeText(infoBtn, "Label", "i", {0, 4}, {info, info}, 110, Color::White(),
                     FontFace::Andika)
        ->bold = true;
    hall->InfoBtn = infoBtn;

    GameObject* closeBtn = nullptr;
    hall->TipObj = InfoPanel(canvas, closeBtn);
    hall->ParentsBtn = hall->TipObj->FindChild("ParentsBtn");
    hall->tipCloseBtn = closeBtn;
    return hall;
}

const std::vector<std::string>& FixedPictures() {
    // The star counter draws "ui/star" too.
    static const std::vector<std::string> pictures = {kStarPicture, kEarPicture, kCatPicture,
                                                      kPonyPicture, kLockPicture};
    return pictures;
}

}  // namespace hall

void RegisterHall() {
    engine::SceneManager::Register(std::string(GameDefine::ToName(GameDefine::SceneType::hall)),
                                   [] { hall::BuildHall(); });
}
