// DragAlphabetGame: the drag game's board. Seven food items carry the lesson's letter (or its
// example word); the child feeds them to the eater by dragging or by tapping, one star each.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "game/content/Letter.h"

class DragAlphabetGame : public engine::Component {
  public:
    static constexpr int kFruitCount = 5;
    static constexpr int kBombCount = 2;
    static constexpr int kItemCount = kFruitCount + kBombCount;
    static constexpr int kFruitPictures = 18;
    static constexpr int kBombPictures = 6;
    static constexpr float kPetSpeed = 150.0f;  // units per second
    // An item as drawn: the fruit and, beside it, the letter or word on its badge, all within
    // kItemBox, which leaves a clear gap to the neighbouring cells (370 x 230 apart). The
    // label is shown at kLabelScale, less when it would not fit.
    static constexpr engine::Vector2 kItemBox{340, 200};
    static constexpr engine::Vector2 kFruitBox{120, 120};
    static constexpr engine::Vector2 kWordFruitBox{80, 80};
    static constexpr float kFruitGap = 10;
    static constexpr float kLabelScale = 0.9f;

    // Set in the layout.
    engine::Ref<engine::GameObject> targetObj;   // the fixed eater; its rectangle is a drop target
    engine::Ref<engine::GameObject> targetObj2;  // a second drop rectangle, with a pet only
    std::array<engine::Ref<engine::GameObject>, 2> tongueObj;  // child 0 of each: the tip
    engine::Ref<engine::GameObject> endTipObj;  // the end panel, hidden until the board is empty
    engine::Ref<engine::GameObject> starPos;    // where reward stars fly to

    // Run-time state.
    std::vector<engine::Ref<engine::GameObject>> itemObj;  // items on the board, creation order
    std::map<int32_t, engine::Ref<engine::GameObject>> _itemPosDic;  // cell -> item
    int32_t _row = 3;
    int32_t _col = 5;
    engine::Vector2 _itemStartPos{-800, -150};
    engine::Vector2 _itemGapPos{370, 230};
    engine::Vector3 letterDefaultPos{0, 0, 0};
    engine::Ref<engine::GameObject> _dragObj;
    engine::Vector2 _originPos;
    bool _bcanDrag = false;
    bool _bDraging = false;
    std::string petName;
    engine::Ref<engine::GameObject> _pet;
    engine::TweenPtr _petTween;
    std::vector<engine::Color> _colorList;

    void Start() override;

    // Pointer handlers, bound in the layout to the board's events.
    void PointDown();
    void PointClick();
    void BeginDrag();
    void Drag();
    void DragEnd();
    // The end panel's buttons.
    void ToLearnNextLetter();
    void BackToHall();

    // Start-up steps.
    void LoadItemBg();
    void SetItem();
    void RandomAllPos();
    // A letter tile of letter under item at (0, 0, 0), scale 1, not catching touches.
    engine::GameObject* GetLetterObj(engine::GameObject* item, const LetterPtr& letter);
    // Moves item to a random free cell other than its own.
    void RandomItemPos(engine::GameObject* item);
    // A free cell, drawn uniformly from the free ones in ascending order; -1 when none is.
    int32_t FreeIndex() const;
    // The anchored position of a cell.
    engine::Vector2 CellPosition(int32_t cell) const;

    // The eater's moves.
    engine::Routine StickTongue(engine::Vector2 point);
    void PetRandomMove(engine::Vector2 point);
    void PetMoveEnd();
    engine::Routine MoveToOriginPos();
    // Eats the held item: hides it, takes it off the board and pays its star.
    void GetLetter();
    // Eats that item when it is still on the board; clears the hold when it was held.
    void EatItem(engine::GameObject* item);
    void GetStarTip(engine::GameObject* item);

    // The pointer in the board's space (anchored positions of its children); false when the
    // board has no canvas above it or cannot be inverted.
    bool PointerInBoard(engine::Vector2& out) const;
    // A world point in the board's space.
    engine::Vector2 WorldToBoard(engine::Vector3 world) const;
    // The topmost item (last in itemObj) whose rectangle strictly contains the point.
    engine::GameObject* ItemAt(engine::Vector2 point) const;
    // Whether a drop at point feeds the eater. With a pet, its drop rectangle is first moved to
    // where the pet now stands.
    bool HitsTarget(engine::Vector2 point);
    // Puts the pet's drop rectangle where the pet stands, as it stood to the pet at the start.
    void FollowPet();

    // Rules as numbers, for the board and its tests.
    static int FruitLimit(int learnedLetters);  // fruit pictures are drawn from [1, limit)
    static float TongueSpeed(float distance);
    // The direction from a to b in degrees, in [0, 360).
    static float Angle(engine::Vector2 a, engine::Vector2 b);

    bool endShown() const { return _endShown; }
    bool hasPet() const { return static_cast<bool>(_pet); }

  private:
    engine::Routine ShowEndTip();
    // Whether a point lies strictly inside an object's rectangle in the board's space.
    bool StrictlyInside(engine::GameObject* go, engine::Vector2 point) const;
    bool OnBoard(engine::GameObject* item) const;
    void SortDrawOrder();

    // The end is shown once, when the last star in flight lands on an empty board.
    bool _endShown = false;
    int _starsFlying = 0;
    engine::Vector2 _petSpotOffset;
};
