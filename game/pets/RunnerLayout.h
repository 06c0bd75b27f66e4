// The runner game's scene layout, its item templates and its play-script verbs.
#pragma once

#include "engine/Math.h"

namespace runner {

// Names of the objects that play scripts and tests reach.
inline constexpr const char* kTrack = "Track";
inline constexpr const char* kWorld = "World";
inline constexpr const char* kPetHolder = "PetHolder";
inline constexpr const char* kFinish = "Finish";
inline constexpr const char* kTouchArea = "TouchArea";
inline constexpr const char* kGame = "Game";
inline constexpr const char* kArrows = "Arrows";
inline constexpr const char* kArrowLeft = "ArrowLeft";
inline constexpr const char* kArrowRight = "ArrowRight";
inline constexpr const char* kTimeTip = "TimeTip";
inline constexpr const char* kMeterTxt = "MeterTxt";
inline constexpr const char* kStarTxt = "StarTxt";
inline constexpr const char* kAddTip = "AddTip";
inline constexpr const char* kAddStarTxt = "AddStarTxt";
inline constexpr const char* kOriginTxt = "OriginTxt";
inline constexpr const char* kEndBtn = "EndBtn";
inline constexpr const char* kBackBtn = "BackBtn";

// The track runs up the screen: the world's x axis points up and its y axis to the right,
// so the left lane (y < 0) is on the left. The pet stays at this canvas point.
inline constexpr engine::Vector2 kPetOnScreen{0, -300};
// Track tiles: three, kTileSpacing apart, drawn at this scale so that their checkerboard
// (15 x 7 cells of 200) spans exactly the spacing.
inline constexpr int kTileCount = 3;
inline constexpr float kTileScale = 2.0f / 3.0f;
// Trigger areas, in their own units.
inline constexpr engine::Vector2 kPetArea{180, 180};
inline constexpr engine::Vector2 kItemArea{150, 150};
inline constexpr engine::Vector2 kObstacleArea{200, 200};
inline constexpr engine::Vector2 kItemSize{200, 200};

// Builds the scene "petGame".
void BuildRunnerScene();

// Registers "prefab/colliderItem", "prefab/triggerItem" (and "prefab/starTip"), the scene
// "petGame" and the verbs of RegisterRunnerVerbs.
void RegisterRunner();

// Play-script verbs of the runner game:
//   press-key left|right|back  a key of a desktop keyboard (arrows) or the back key
//   swipe left|right           a sideways swipe across the middle of the track
//   tap-half left|right        a tap on that half of the screen, away from the buttons
//   expect-lane left|right     the pet runs in that lane
//   expect-meter N             the distance label shows N
//   expect-meter-still S       the distance label shows the same for S seconds
//   expect-run-stars N         the run's star label shows N
//   expect-pet-voice           a pet's voice started since the last sound check (checked off)
//   expect-collected N         N letters have been collected in this run (stars in flight too)
//   steer-to-letters S         for S seconds, moves the pet to the lane of the next letter
//   steer-to-obstacle S        for S seconds, moves the pet into the lane of the next obstacle
void RegisterRunnerVerbs();

}  // namespace runner
