// The lesson's layout (scene "learn") and its writing-image template.
#pragma once

#include "engine/Math.h"

class LearnScene;

namespace lesson {

// Places on the 1920 x 1080 canvas (units from the centre, y up).
inline constexpr engine::Vector2 kShowPos{0, 10};
inline constexpr engine::Vector2 kWordPos{0, 10};
inline constexpr engine::Vector2 kPetPos{640, -30};
inline constexpr engine::Vector2 kWritePanelPos{255, 10};
inline constexpr engine::Vector2 kWritePanelSize{400, 440};
inline constexpr float kWriteScale = 1.8f;
inline constexpr engine::Vector2 kTonePanelPos{-180, -60};
// The tone cells: two rows of two, at this scale, so a tone tile is big under a finger.
inline constexpr engine::Vector2 kToneCellSize{320, 230};
inline constexpr float kToneGap = 40;
inline constexpr float kToneScale = 1.3f;

// The writing card behind the letter: the glyph frame is 195 units in three 65-unit bands
// with the baseline 130 from the top, drawn at the tile's scale of 2.
inline constexpr float kGlyphFrame = 195;
inline constexpr float kGlyphBand = 65;
inline constexpr engine::Vector2 kCardSize{820, 500};
inline constexpr float kLineLength = 760;
inline constexpr float kLineWidth = 4;

// Names of objects that tests and play scripts reach (the controller's references are
// named as the references themselves).
inline constexpr const char* kBackBtn = "BackBtn";
inline constexpr const char* kWritePanel = "WritePanel";
inline constexpr const char* kTonePanel = "TonePanel";
inline constexpr const char* kStarCounter = "StarCounter";
inline constexpr const char* kTraceBtn = "TraceBtn";

// Builds the lesson into the scene being built; returns its controller.
LearnScene* BuildLesson();

}  // namespace lesson

// Registers the scene "learn" and the templates "prefab/writeImg" (an image carrying its own
// writing material, size 0 until a glyph is written on it) and "prefab/starTip".
void RegisterLearnScene();
