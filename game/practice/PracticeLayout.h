// The practice screen's layout (scene "practice"), the same round as an overlay over another
// screen, and their registration.
#pragma once

#include <functional>

#include "engine/GameObject.h"

namespace practice {

class PracticeRound;

// Names of the objects, for play scripts and tests.
inline constexpr const char* kRoundObject = "PracticeRound";
inline constexpr const char* kOverlayObject = "PracticeOverlay";
inline constexpr const char* kListenBtn = "ListenBtn";
inline constexpr const char* kBackBtn = "BackBtn";
inline constexpr const char* kAgainBtn = "AgainBtn";
inline constexpr const char* kStage = "PracticeStage";
inline constexpr const char* kOptionPrefix = "PracticeOption";  // PracticeOption0 to 3
inline constexpr const char* kStarCounter = "PracticeStars";

// The round's objects under root (a full-screen canvas or overlay), and its controller.
PracticeRound* BuildRound(engine::GameObject* root);

// The practice screen: Back goes to the hall.
void BuildPracticeScreen();

// One practice round over whatever screen is shown: done runs when its five questions have
// been answered, after which the overlay closes; Back closes it and runs nothing. Null when no
// letter is learned (nothing to ask).
PracticeRound* OpenOverlay(std::function<void()> done);
// The open overlay's round, or null.
PracticeRound* OpenRound();

// Registers the scene, the kinds and the play-script verbs.
void RegisterPractice();

}  // namespace practice
