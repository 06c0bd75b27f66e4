// The drag game's scene layout, its item templates and its play-script verbs.
#pragma once

#include "engine/Math.h"

namespace drag_game {

// Names of the objects that play scripts and tests reach.
inline constexpr const char* kBoard = "Board";
inline constexpr const char* kEater = "Eater";
inline constexpr const char* kPetTarget = "PetTarget";
inline constexpr const char* kEndTip = "EndTip";
inline constexpr const char* kNextLetterBtn = "NextLetterBtn";
inline constexpr const char* kHallBtn = "HallBtn";
inline constexpr const char* kStarCounter = "StarCounter";
inline constexpr const char* kBackBtn = "BackBtn";
// The hand that shows the drag after a while without a touch (a child of the board).
inline constexpr const char* kHand = "DragHand";
inline constexpr engine::Vector2 kHandSize{170, 170};

// The board is drawn at this scale: its cells span a wider space than the canvas.
inline constexpr float kBoardScale = 0.8f;
// Item and eater sizes in the board's space.
inline constexpr engine::Vector2 kItemSize{220, 220};
inline constexpr engine::Vector2 kEaterSize{320, 274};
inline constexpr engine::Vector2 kEaterPos{-60, -420};
inline constexpr engine::Vector2 kPetTargetSize{420, 360};
inline constexpr engine::Vector2 kPetTargetPos{0, -430};

// Builds the scene "dragGame": a canvas with the board (the controller, its pointer events
// and the eater), the star counter and the hidden end panel.
void BuildDragGameScene();

// Registers "prefab/itemFruit" and "prefab/itemBomb" (and "prefab/starTip" when nobody has
// yet), the scene "dragGame" and the verbs of RegisterDragGameVerbs.
void RegisterDragGame();

// Play-script verbs of the drag game and of the progress:
//   drag-item N          drags the N-th item still on the board (from 0) onto the eater
//   tap-item N           taps that item, so that the eater fetches it
//   expect-items N       N items are still on the board
//   expect-item N K      item N shows the lesson's word (K word) or a letter (K letter)
//   expect-stars N       the saved star total is N
//   expect-stored-stars N  the progress held by the settings store has N stars
//   expect-learned ID N  letter ID has been learned N times (0: never)
//   expect-letter ID S   letter ID is open, locked or learned, and its tile agrees
//   await-sound NAME [S] waits until the sound NAME has started, checking it off
//   await-word-sound [S] the same for the reading of the lesson's example word
//   await-object NAME [S], await-scene NAME [S]: wait until it is shown
void RegisterDragGameVerbs();

}  // namespace drag_game
