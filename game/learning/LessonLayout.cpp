// Builders of the lesson scene and the writing-image template.
#include "game/learning/LessonLayout.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"
#include "game/core/LayoutKit.h"
#include "game/core/StarEnent.h"
#include "game/learning/LearnScene.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/StarTip.h"

namespace lesson {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

using layout::kBackSize;
using layout::kEdge;
using layout::kHalfH;
using layout::kHalfW;
constexpr Vector2 kNextSize{340, 200};
constexpr Vector2 kTraceSize{200, 200};
constexpr float kGap = 40;
constexpr float kStarHeight = 120;
// Button icons; a stand-in panel for a missing icon has corners of a quarter of its side.
constexpr Vector2 kIconSize{120, 120};
constexpr float kIconCorner = kIconSize.x / 4;

const Color kSky = Color::Bytes(206, 232, 246);
const Color kCard = Color::Bytes(255, 252, 242);
const Color kCardEdge = Color::Bytes(236, 214, 170);
const Color kLine = Color::Bytes(118, 166, 212);
const Color kBaseline = Color::Bytes(222, 112, 100);
const Color kPanel = Color::Bytes(255, 246, 224);
const Color kInk = Color::Bytes(62, 48, 36);
const Color kNextInk = Color::Bytes(20, 60, 30);
// The writing ink matches the colour the lesson gives written glyphs, so a glyph does not
// change colour when its writing ends; the part still to write is a pale trace.
const Color kWriteInk = Color::Bytes(226, 144, 40);
const Color kTrace = Color::Bytes(200, 194, 182);

GameObject* BuildWriteImg(GameObject* parent) {
    GameObject* go = GameObject::Create("writeImg", parent);
    go->transform()->SetSizeDelta({0, 0});
    auto* img = go->AddComponent<engine::Image>();
    img->material = MakeWritingMaterial(kWriteInk, kTrace);
    img->raycastTarget = false;
    img->fillWithoutSprite = false;
    return go;
}

// The four lines of the glyph grid, for glyphs drawn at scale and centred on the card.
void AddLines(GameObject* card, float scale, float length) {
    for (int i = 0; i < 4; ++i) {
        // From the top of the frame: 0, 65, 130 (the baseline) and 195.
        float fromTop = kGlyphBand * static_cast<float>(i);
        float y = (kGlyphFrame / 2 - fromTop) * scale;
        layout::MakePanel(card, "Line" + std::to_string(i), {0, y}, {length, kLineWidth},
                          i == 2 ? kBaseline : kLine, 0);
    }
}

// A light card with a soft edge.
GameObject* Card(GameObject* parent, const char* name, Vector2 pos, Vector2 size) {
    GameObject* card = layout::MakePanel(parent, name, pos, size, kCardEdge, 48);
    layout::MakePanel(card, "Paper", {0, 0}, size - Vector2(12, 12), kCard, 42);
    return card;
}

// The writing card behind the big tile.
GameObject* BuildLines(GameObject* showPos) {
    GameObject* card = Card(showPos, "linePos", {0, 0}, kCardSize);
    AddLines(card, LearnScene::kTileScale, kLineLength);
    return card;
}

GameObject* BuildWritePanel(GameObject* canvas) {
    GameObject* panel = Card(canvas, kWritePanel, kWritePanelPos, kWritePanelSize);
    AddLines(panel, kWriteScale, kWritePanelSize.x - 40);
    GameObject* anchor = layout::MakeNode(panel, "writePos", {0, 0}, {0, 0});
    anchor->transform()->SetLocalScale({kWriteScale, kWriteScale, 1});
    panel->SetActive(false);
    return anchor;
}

GameObject* BuildTonePanel(GameObject* canvas) {
    const Vector2 grid{2 * kToneCellSize.x + kToneGap, 2 * kToneCellSize.y + kToneGap};
    const Vector2 size = grid * kToneScale + Vector2(60, 60);
    GameObject* panel =
        layout::MakePanel(canvas, kTonePanel, kTonePanelPos, size, Color(1, 1, 1, 0.55f), 56);
    GameObject* anchor = layout::MakeNode(panel, "pitchPos", {0, 0}, grid);
    anchor->transform()->SetLocalScale({kToneScale, kToneScale, 1});
    const float dx = (kToneCellSize.x + kToneGap) / 2;
    const float dy = (kToneCellSize.y + kToneGap) / 2;
    const Vector2 cells[4] = {{-dx, dy}, {dx, dy}, {-dx, -dy}, {dx, -dy}};
    for (int i = 0; i < 4; ++i) {
        layout::MakeNode(anchor, "cell" + std::to_string(i), cells[i], kToneCellSize);
    }
    panel->SetActive(false);
    return anchor;
}

GameObject* BuildNextButton(GameObject* canvas) {
    const Vector2 pos{kHalfW - kEdge - kNextSize.x / 2 - 40,
                      -kHalfH + kEdge + kNextSize.y / 2 + 20};
    GameObject* next = layout::MakeButton(canvas, "NextBtn", "", pos, kNextSize,
                                          Color::Bytes(46, 150, 70), "ui/button/green");
    auto* arrow = layout::MakePictureOrPanel(next, "Icon", "ui/back", {-100, 6}, kIconSize,
                                             layout::kBlue, kIconCorner);
    arrow->transform()->SetLocalEulerAngles({0, 180, 0});  // the arrow points ahead
    layout::MakeText(next, "Label", "下一步", {50, 6}, {180, 160}, 52, kNextInk)->bold = true;
    next->SetActive(false);
    return next;
}

// The pencil beside the next button: the letter traced by hand.
GameObject* BuildTraceButton(GameObject* canvas, GameObject* next) {
    const Vector2 nextPos = next->transform()->anchoredPosition();
    const Vector2 pos{nextPos.x - kNextSize.x / 2 - kGap - kTraceSize.x / 2, nextPos.y};
    GameObject* pencil = layout::MakeButton(canvas, kTraceBtn, "", pos, kTraceSize,
                                            Color::Bytes(255, 154, 46), "ui/button/orange");
    layout::MakePictureOrPanel(pencil, "Icon", "ui/pencil", {0, 4}, {150, 150}, layout::kYellow,
                               36);
    pencil->SetActive(false);
    return pencil;
}

}  // namespace

LearnScene* BuildLesson() {
    GameObject* canvas = layout::MakeCanvas("Canvas");
    auto* scene = canvas->AddComponent<LearnScene>();
    layout::MakeFullPanel(canvas, "Background", kSky);

    // Top bar: back, the letter type's name, the stars.
    const Vector2 backPos{-kHalfW + kEdge + kBackSize / 2, kHalfH - kEdge - kBackSize / 2};
    GameObject* back = layout::MakeButton(canvas, kBackBtn, "", backPos, {kBackSize, kBackSize},
                                          layout::kBlue, "ui/button/round");
    layout::MakePictureOrPanel(back, "Icon", "ui/back", {0, 0}, kIconSize, layout::kBlue,
                               kIconCorner);
    engine::Ref<LearnScene> ref(scene);
    layout::ButtonOf(back)->AddListener([ref] {
        if (LearnScene* s = ref.get()) s->ClickBack();
    });

    layout::MakePanel(canvas, "TypeCard", {0, backPos.y}, {620, 140}, kPanel, 70);
    scene->txt = layout::MakeText(canvas, "txt", "", {0, backPos.y}, {600, 130}, 84, kInk);
    scene->txt->bold = true;

    const float starWidth = kStarHeight * layout::kStarCounterAspect;
    StarEnent* counter = layout::MakeStarCounter(
        canvas, kStarCounter, {kHalfW - kEdge - starWidth / 2 - 40, backPos.y}, kStarHeight);
    // The star lands on the counter's own star picture, beside the number.
    GameObject* icon = counter->gameObject()->FindChild("Star");
    scene->starPos = icon ? icon : counter->gameObject();

    // The letter on its writing card.
    GameObject* show = layout::MakeNode(canvas, "showPos", kShowPos, {0, 0});
    scene->showPos = show;
    scene->linePos = BuildLines(show);

    scene->writePos = BuildWritePanel(canvas);
    scene->pitchPos = BuildTonePanel(canvas);
    scene->wordPos = layout::MakeNode(canvas, "wordPos", kWordPos, {0, 0});
    scene->petPos = layout::MakeNode(canvas, "petPos", kPetPos, {0, 0});

    GameObject* next = BuildNextButton(canvas);
    scene->NextBtn = layout::ButtonOf(next);
    scene->TraceBtn = layout::ButtonOf(BuildTraceButton(canvas, next));
    return scene;
}

}  // namespace lesson

void RegisterLearnScene() {
    engine::Resources::RegisterTemplate("prefab/writeImg", lesson::BuildWriteImg);
    RegisterStarTipTemplate();
    engine::SceneManager::Register(std::string(GameDefine::ToName(GameDefine::SceneType::learn)),
                                   [] { lesson::BuildLesson(); });
}
