// The paged scroller's card template "item" and the strip of whole-read syllables built on it
// ("prefab/wholeReadStrip"), opened over the letter chart.
#pragma once

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace scroll_page {

inline constexpr const char* kCardTemplate = "item";
inline constexpr const char* kStripTemplate = "prefab/wholeReadStrip";

// Object names that tests and play scripts reach.
inline constexpr const char* kStrip = "WholeReadStrip";
inline constexpr const char* kScroller = "Scroller";
inline constexpr const char* kStripBackBtn = "StripBackBtn";

// The strip's parameters: cards of kCardSize kCardGap apart; the centre card drawn
// 1 + kCentreScale times as large.
inline constexpr engine::Vector2 kCardSize{300, 400};
inline constexpr engine::Vector2 kCardGap{60, 0};
inline constexpr float kSlideCoefficient = 0.5f;
inline constexpr float kCentreScale = 0.25f;
// The band that takes the drags, and its centre's height on the canvas.
inline constexpr engine::Vector2 kBandSize{1840, 600};
inline constexpr float kBandY = -60;
inline constexpr float kTileScale = 1.0f;

// A card: a light rounded panel with a holder "Tile" for the letter tile.
engine::GameObject* BuildCard(engine::GameObject* parent);
// The strip over everything under parent: a cover, the title, the back button and the
// scroller. The back button (and nothing else) closes it.
engine::GameObject* BuildWholeReadStrip(engine::GameObject* parent);

}  // namespace scroll_page

// Registers "item" and "prefab/wholeReadStrip", and the play-script verb "tap-card ID" (a tap on
// the strip card of letter ID, brought into view first when it is not).
void RegisterScrollPage();
