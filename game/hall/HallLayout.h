// The hall's layout (scene "hall"): the area buttons, the board of collected letter pictures,
// the yard where the pet walks, the star counter and the information panel.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

class StartScene;

namespace hall {

// Slots of the collected-picture board: one for every glyph picture a letter can use.
inline constexpr int kSlotCount = 26;
inline constexpr int kSlotColumns = 13;
inline constexpr engine::Vector2 kSlotSize{80, 100};
// The board's panel, and the place the pet walks around (canvas units from the centre).
// The board stands a little right of the centre, clear of the star counter.
inline constexpr engine::Vector2 kBoardPos{70, 395};
inline constexpr engine::Vector2 kPetPos{-480, -170};
// Names of objects play scripts and tests reach (the controller's references are named as
// the references themselves).
inline constexpr const char* kStarCounter = "StarCounter";
inline constexpr const char* kBoard = "Chalkboard";

// Builds the hall into the scene being built; returns its controller.
StartScene* BuildHall();

// The pictures the hall draws whatever the progress (its buttons' pictures, the locks, the star
// counter's star), as resource paths: the start screen has them decoded while it shows.
const std::vector<std::string>& FixedPictures();

}  // namespace hall

// Registers the scene "hall".
void RegisterHall();
