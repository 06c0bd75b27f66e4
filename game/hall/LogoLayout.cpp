// The start screen's layout: the picture with the title and letters at play, and the notice.
#include "game/hall/LogoLayout.h"

#include <string>
#include <utility>

#include "engine/UI.h"
#include "game/core/LayoutKit.h"
#include "game/hall/LogoScene.h"

namespace hall {
namespace {

using engine::Color;
using engine::FontFace;
using engine::GameObject;
using engine::Vector2;
using layout::kHalfH;
using layout::kHalfW;

const Color kInk = Color::Bytes(62, 48, 36);       // dark brown text on light grounds
const Color kPaper = Color::Bytes(255, 246, 224);  // warm background
const Color kOnButton = Color::White();
// The picture's parts take the touches that land on them.
constexpr bool kCatches = true;

// A round coloured bubble with a pinyin letter in it.
void LetterBubble(GameObject* parent, const std::string& letter, Vector2 pos, float size,
                  Color color) {
    GameObject* b =
        layout::MakePanel(parent, "Bubble_" + letter, pos, {size, size}, color, size / 2);
    layout::MakeText(b, "Letter", letter, {0, 8}, {size, size}, static_cast<int>(size * 0.6f),
                     kOnButton, FontFace::Andika)
        ->bold = true;
}

void BuildStartPicture(GameObject* canvas) {
    layout::MakeFullPanel(canvas, "Sky", kStartGround);
    // Sun in the upper right, grass along the bottom.
    layout::MakePanel(canvas, "Sun", {kHalfW - 260, kHalfH - 200}, {240, 240},
                      Color::Bytes(255, 214, 90), 120, kCatches);
    layout::MakePanel(canvas, "Grass", {0, -kHalfH + 130}, {engine::Screen::kReferenceWidth, 260},
                      Color::Bytes(126, 196, 96), 0, kCatches);
    // The title on a card.
    layout::MakePanel(canvas, "TitleCard", {0, 150}, {1100, 360}, kPaper, 60, kCatches);
    layout::MakeText(canvas, "Title", "拼音宠物", {0, 200}, {1000, 200}, 150, kInk)->bold = true;
    layout::MakeText(canvas, "Subtitle", "Pinyin Pets", {0, 60}, {1000, 110}, 72, kInk,
                     FontFace::Andika);
    // Letters playing on the grass.
    const std::pair<const char*, Color> letters[] = {
        {"a", Color::Bytes(214, 69, 65)},  {"o", Color::Bytes(230, 126, 34)},
        {"e", Color::Bytes(39, 128, 80)},  {"i", Color::Bytes(41, 108, 176)},
        {"u", Color::Bytes(142, 68, 173)}, {"ü", Color::Bytes(192, 57, 120)},
    };
    float x = -625;
    for (const auto& [letter, color] : letters) {
        LetterBubble(canvas, letter, {x, -250}, 170, color);
        x += 250;
    }
}

// The notice shown before the hall opens.
void BuildNotice(GameObject* canvas) {
    GameObject* notice = layout::MakePanel(canvas, kNotice, {0, -kHalfH + 120}, {1500, 150},
                                           Color::Bytes(255, 255, 255, 235), 30, kCatches);
    layout::MakeText(notice, "Text",
                     "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。\n"
                     "适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。",
                     {0, 0}, {1440, 130}, 34, kInk);
    notice->SetActive(false);
}

}  // namespace

void BuildLogoScene() {
    GameObject* canvas = layout::MakeCanvas("Canvas");
    BuildStartPicture(canvas);
    BuildNotice(canvas);
    canvas->AddComponent<LogoScene>()->jkzg = canvas->FindChild(kNotice);
}

}  // namespace hall
