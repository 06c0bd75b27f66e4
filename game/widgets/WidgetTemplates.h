// The object templates of the letter widgets and their play-script verb.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace widgets {

// Template sizes, in canvas units at scale 1.
inline constexpr engine::Vector2 kTileSize{260, 220};
inline constexpr engine::Vector2 kWordCellSize{170, 90};
inline constexpr float kWordCellGlyphScale = 0.25f;
inline constexpr engine::Vector2 kWordCell2Size{360, 180};
inline constexpr float kWordCell2GlyphScale = 0.45f;
// The tile and cell background: a soft light panel.
inline constexpr engine::Color kPanelColor{1.0f, 0.98f, 0.92f, 0.92f};
inline constexpr engine::Color kInkColor{0.20f, 0.20f, 0.22f, 1.0f};

}  // namespace widgets

// Registers "letter/1" to "letter/30", "alphabet", "wordcell" and "wordcell2" with the
// resources, and the verbs of RegisterWidgetVerbs.
//
//   letter/<n>   root sized to glyph/<n>
//     0 body     Image glyph/<n> at its natural size (1-26), or the tone mark (27-30)
//       0 inner  (4 and 6 only) Image glyph/4_mark or glyph/6_mark, same frame
//   alphabet     Alphabet, Button, Image (background and touch area, 260 x 220)
//     0 pictures HorizontalLayoutGroup, no spacing
//   wordcell     WordCell, Button, Image (170 x 90): pinyin at 0.25 above the characters,
//     txt, letterTransform, picture (the word's picture on the left, hidden for most words)
//   wordcell2    the same, compact for scale 1 (360 x 180): pinyin at 0.45
void RegisterWidgetTemplates();

// One new picture "letter/<number>" under parent, as the template builds it.
engine::GameObject* BuildLetterPicture(int number, engine::GameObject* parent);

// Play-script verbs: "tap-letter ID" taps the first touchable tile, in draw order, that shows
// letter ID.
void RegisterWidgetVerbs();
