// The letter chart's layout (scene "Alphabet"): six grids of letter cells headed by their type's
// name, the back button, the star counter and the touch cover; and the open-letter marker
// template "prefab/learnTip".
#pragma once

#include <array>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "game/content/GameDefine.h"

class LearnAlphabetMgr;

namespace chart {

// One grid: where it stands (its upper left corner, in canvas units from the canvas's upper
// left), its columns and rows, the width of its cells and how many cells it has.
struct GridPlace {
    GameDefine::LetterType type;
    float left;
    float top;
    int columns;
    int rows;
    float cellWidth;
    int cells;
};

// A cell is as tall as a tile at half scale; cells of grids with long letters are wider, so
// that the widest tile of the grid fits.
inline constexpr float kCellHeight = 110;
inline constexpr float kCellGap = 16;
// The type's name above its cells.
inline constexpr float kLabelHeight = 52;
inline constexpr float kLabelGap = 4;
inline constexpr float kEdge = 40;
inline constexpr float kBackSize = 180;
inline constexpr float kStarHeight = 100;
// The marker of the open letter: a gold frame around its whole cell, kOutlineOut beyond the
// cell's edge, in a soft glow that reaches kGlowOut beyond it, clear of the type's name above.
// Nothing of it stands beside the letter, so nothing of it reads as a letter or a mark. Both
// breathe over kPulsePeriod seconds, the glow in strength and size (1 +/- kPulseDepth).
inline constexpr float kMarkerSize = 40;
inline constexpr float kOutlineOut = 5;
inline constexpr float kGlowOut = 9;
inline constexpr const char* kOutline = "Outline";
inline constexpr const char* kGlow = "Glow";
inline constexpr float kPulseDepth = 0.04f;
inline constexpr float kPulsePeriod = 1.6f;
// A touch on a locked letter: the tile shakes kShakeWidth units to each side, kShakeTimes
// times over kShakeSeconds, easing off.
inline constexpr float kShakeWidth = 12;
inline constexpr int kShakeTimes = 3;
inline constexpr float kShakeSeconds = 0.4f;

// Object names that tests and play scripts reach.
inline constexpr const char* kBackBtn = "BackBtn";
inline constexpr const char* kMaskObj = "MaskObj";
inline constexpr const char* kStarCounter = "StarCounter";
// The big button to the exam that the exam hint leaves behind, in the free place under the
// back-nasal finals.
inline constexpr const char* kExamBtn = "ChartExamBtn";
inline constexpr engine::Vector2 kExamBtnSize{300, 220};
inline constexpr engine::Vector2 kExamBtnPos{-17, -380};
// The touch area over the whole-read heading that opens their strip.
inline constexpr const char* kStripOpener = "StripOpener";
// A taller touch area behind the whole-read grid that opens the strip as well, so that the
// heading is a target of button height; the tiles over it keep their own touches.
inline constexpr const char* kStripOpenerReach = "StripOpenerReach";
inline constexpr float kStripReachHeight = 160;

// The six grids, by LetterType value.
const std::array<GridPlace, GameDefine::kLetterTypeCount>& Grids();
// The size of a grid: label and cells.
engine::Vector2 GridSize(const GridPlace& g);

// Builds the chart into the scene being built; returns its controller.
LearnAlphabetMgr* BuildChart();
// The marker: a gold frame and a soft glow around the cell it is placed in, gently breathing.
engine::GameObject* BuildLearnTip(engine::GameObject* parent);

}  // namespace chart

// Makes the marker breathe, and keeps its frame and glow on the cell around it.
class ChartPulse : public engine::Component {
  public:
    void Update() override;

  private:
    float _t = 0;
};

// Registers the scene "Alphabet", the template "prefab/learnTip" and the whole-read strip's.
void RegisterChart();
