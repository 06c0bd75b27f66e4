// PetGameScene: the runner game. The chosen pet runs a scrolling track of two lanes for a
// fixed distance, collecting the letters on it; other pets walk the track and eat letters.
// The stars collected are added to the child's total at the finish.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/UI.h"

class Alphabet;

class PetGameScene : public engine::Component {
  public:
    static constexpr const char* kLetterTag = "letter";
    static constexpr const char* kObstacleTag = "pet0";
    static constexpr int kPoolSize = 16;
    static constexpr float kLeftLane = -180;
    static constexpr float kRightLane = 110;
    static constexpr float kItemLaneY = 180;
    static constexpr float kObstacleSpeed = 100;  // units per second
    static constexpr float kTileSpacing = 2000;
    static constexpr float kTileRecycle = 3000;  // how far behind the pet a tile is reused
    static constexpr float kItemBehind = 1500;   // how far behind the pet an item is pooled
    // Pet states used here (indices of the catalogue's state names).
    static constexpr int kIdleState = 0;
    static constexpr int kHappyState = 8;
    static constexpr int kJumpState = 10;
    static constexpr int kRunState = 13;
    static constexpr int kWalkState = 19;

    // The one runner controller, set when it starts.
    static engine::Ref<PetGameScene> Instance;

    // ---- set in the layout ----------------------------------------------------------------
    engine::Ref<engine::GameObject> bgParent;          // the scrolling world
    std::vector<engine::Ref<engine::GameObject>> bgs;  // track tiles, recycled to the front
    engine::Ref<engine::GameObject> petObj;  // the pet holder with the player's trigger area
    engine::Ref<engine::GameObject> endPos;  // the finish marker
    engine::Ref<engine::GameObject> arrowLeft, arrowRight;  // lane buttons, in one group
    std::vector<engine::SpritePtr> numSprite;               // countdown digits, by digit
    engine::Ref<engine::Image> TimeTip;
    engine::Ref<engine::Text> meterTxt;
    engine::Ref<engine::Text> starTxt;          // its object's child 0 is where stars fly to
    engine::Ref<engine::GameObject> addTipObj;  // the end panel
    engine::Ref<engine::Text> addStarTxt;
    engine::Ref<engine::Text> originTxt;
    engine::Ref<engine::GameObject> endBtn;
    // Back to the hall at any time; the letters caught so far go with the child.
    engine::Ref<engine::GameObject> backBtn;

    // ---- run time -----------------------------------------------------------------------
    int32_t originStarNum = 0;
    int32_t starNum = 0;  // stars that have landed on the star label
    float _distance = 10000;
    float _meter = 0;
    float _speed = 300;
    bool _ready = false;
    bool _gameStop = false;
    engine::Vector3 petPos;
    engine::Vector3 bgParentPos;
    engine::Ref<engine::GameObject> _pet;
    engine::Vector3 outPos{0, -10000, 0};
    std::vector<engine::Ref<engine::GameObject>> _itemList;
    std::vector<engine::Ref<engine::GameObject>> _basePetList;
    std::vector<engine::Ref<engine::GameObject>> _cacheQueue;  // first in, first out
    std::vector<engine::SpritePtr> spriteList;
    int32_t star1 = 0, star2 = 0;

    PetGameScene();
    ~PetGameScene() override;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // Lane buttons, and the hall button of the end panel.
    void ClickLeft();
    void ClickRight();
    void SetPetPos(bool left);
    void ToHall();
    // The back button: banks the letters caught so far (once; the finish banks nothing more
    // after it) and goes to the hall.
    void LeaveRun();
    // A touch on the track: a sideways swipe or a tap on the left or right half changes lane.
    void TouchDown(engine::Vector2 canvas);
    void TouchUp(engine::Vector2 canvas);

    // The pool of letter items.
    void EnqueueItem(engine::GameObject* item);
    engine::GameObject* DequeueItem();
    // A star from the item to the star label, counted when it lands.
    void GetStarTip(engine::GameObject* item);

    // A row of one to five items (or fewer, when an obstacle ends it) around x0.
    void SetColliderItem(float x0);
    void SetRandomLetter(engine::GameObject* item);
    void SetColliderPet(engine::Vector3 position);
    void GameEnd();

    // The letter tile an item carries, or null.
    static Alphabet* LetterOf(engine::GameObject* item);
    // The slots a row uses, from five draws in [0, 5).
    static std::array<bool, 5> RowSlots(const std::array<int, 5>& draws);
    // The letter groups letters are drawn from: the finished types, or the type being
    // learned while none is finished.
    static std::vector<std::string> LetterGroups();

    // Moves the run to meter (the distance run so far; the finish is at _distance) without
    // running the track between: the next frame goes on from there.
    void MoveRunTo(float meter) { _meter = meter; }
    float metersLeft() const { return _distance - _meter; }
    // Letters collected in this run, stars in flight included: what the finish banks.
    int32_t collected() const { return _collected; }
    bool inPool(const engine::GameObject* item) const;

  private:
    engine::Routine CountDown();
    engine::Routine CountStars();
    void ShowStarNum();
    // Letter tiles taken off pooled items wait here, hidden and with their pictures given back,
    // for the next row's letters.
    void SpareTile(engine::GameObject* tile);
    Alphabet* TakeSpareTile(engine::GameObject* item);
    engine::Vector3 ToOwnSpace(engine::Vector3 world) const;

    std::vector<engine::Ref<engine::GameObject>> _spareTiles;
    int32_t _collected = 0;
    int32_t _shownMeter = -1;
    bool _touching = false;
    engine::Vector2 _touchStart;
};
