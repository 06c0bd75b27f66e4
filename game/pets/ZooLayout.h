// The pet zoo's layout (scene "zoo"): the grid of ten slots, the turntable, the buy and choose
// buttons with the price, the star counter and the way back; and its play-script verbs.
#pragma once

#include <string>

#include "engine/Math.h"
#include "game/content/GameDefine.h"

class PetScene;

namespace zoo {

// Names of the objects that play scripts and tests reach (the controller's references are
// named as the references themselves).
inline constexpr const char* kStarCounter = "StarCounter";
inline constexpr const char* kPriceTxt = "petPriceTxt";
// The slot of a kind in the grid: "Slot_" + the kind's name.
std::string SlotName(GameDefine::PetType k);

// The grid: five columns of slots, two rows, drawn at kSlotScale so that a pet at its own
// size fits its slot.
inline constexpr int kColumns = 5;
inline constexpr float kSlotScale = 0.7f;
inline constexpr engine::Vector2 kSlotSize{200, 370};  // on the canvas
inline constexpr engine::Vector2 kSlotGap{20, 30};
inline constexpr engine::Vector2 kGridPos{-380, -85};
// The turntable's place and scale (a large pet, at twice its size under it, stands 1.4 times
// its own size), and the button group under it.
inline constexpr engine::Vector2 kRotaPos{560, 110};
inline constexpr float kRotaScale = 0.7f;
inline constexpr engine::Vector2 kBtnArrayPos{560, -300};
inline constexpr engine::Vector2 kButtonSize{320, 180};
inline constexpr float kButtonY = -95;

// Builds the zoo into the scene being built; returns its controller.
PetScene* BuildZoo();

// Registers the scene "zoo" and the verbs of RegisterZooVerbs.
void RegisterZoo();

// Play-script verbs of the zoo:
//   tap-pet KIND           taps KIND's slot in the grid
//   tap-shown-pet          taps the large pet on the turntable
//   expect-pet KIND N      KIND is owned at level N (0: not owned) and its grid pet wears the
//                          look of level N (level 1 when not owned)
//   expect-chosen KIND     the saved choice is KIND (or "none") and only its slot is marked
//   expect-shown KIND      KIND stands on the turntable (or "none": nothing does)
//   expect-buy TEXT|hidden [on|off]  the buy button's label, or that it is hidden; and
//                          whether it takes touches
//   expect-choose hidden|left|centre  the choose button
//   expect-price N         the price label
void RegisterZooVerbs();

}  // namespace zoo
