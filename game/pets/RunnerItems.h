// The runner game's small components: the trigger area that reacts to what runs into it,
// the marker of a letter item and the checkered pattern of a track tile.
#pragma once

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/UI.h"

// A trigger area of the runner game: the player's (MainPet) or an obstacle's. It reacts to
// letter items ("letter") and obstacles ("pet0") that enter it; the screen's controller does
// the rest.
class TriggerItem : public engine::Component {
  public:
    bool MainPet = false;
    void OnTriggerEnter2D(engine::BoxCollider2D& other) override;
};

// Marks the letter item template; it has no behaviour of its own.
class ColliderItem : public engine::Component {};

// Draws a translucent checkerboard over its track tile when it starts; the phase of the
// pattern is chosen at random per tile.
class BGcell : public engine::Component {
  public:
    static constexpr int row_num = 15;  // cells along x
    static constexpr int col_num = 7;   // cells along y
    static constexpr float kCellAlpha = 0.4f;

    engine::SpritePtr cellImg;
    engine::Vector3 cellTurn{};  // each cell's own turn (the layout's: cells stand upright)
    float originX = -1400;
    float originY = 600;
    float _offset = 200;

    void Start() override;
    // Whether the cell at column i, row j is drawn for phase a (0 or 1).
    static bool HasCell(int a, int i, int j) { return (a + i + j) % 2 == 1; }
};
