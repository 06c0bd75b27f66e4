// The paged scroller: a row (or column) of equal cards that the child drags; on release the row
// coasts and eases so that the card nearest the centre stops there, drawn larger. Five card
// objects serve ten cards, each standing for a whole-read syllable that plays when tapped.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "game/content/Letter.h"

namespace FScrollPage {

enum class FSlideType { Horizontal = 0, Vertical = 1 };

class FScrollPage;

// One logical card.
struct FScollObject {
    // The first whole-read syllable's id: card k stands for the letter with id kFirstId + k.
    static constexpr int kFirstId = 71;

    // The card object showing this card; none while it is out of view.
    engine::Ref<engine::GameObject> rectTransform;
    int countID = 0;
    // Position relative to the centre of the content.
    engine::Vector2 postion;
    // Base position of a move-to animation.
    engine::Vector2 lastpostion;
    LetterPtr Letter;

    // Looks the letter up in the catalogue (null, and a log line, without one).
    FScollObject(engine::GameObject* rect, int countID, engine::Vector2 position,
                 engine::Vector2 lastPosition);
};

// What a card object does for its page.
class IFScrollItem {
  public:
    virtual ~IFScrollItem() = default;
    virtual void OnScrollInit(FScrollPage* page, int itemID) = 0;
    virtual void OnScrollClick() = 0;
    virtual void OnScrollPitch() = 0;
};

// The component on the card template "item": its child "Tile" holds the letter tile.
class FScrollItem : public engine::Component, public IFScrollItem {
  public:
    // Movement between press and release, in canvas units, up to which a press is a tap.
    static constexpr float kTapSlop = 2.0f;

    engine::Ref<FScrollPage> scrollPage;
    int ItemID = 0;
    // Where the press began (canvas units).
    engine::Vector2 lastPointer;

    // The letter, shown on the card's tile in its first tone.
    void SetLetter(const LetterPtr& letter);
    const LetterPtr& letter() const { return _letter; }

    void OnScrollInit(FScrollPage* page, int itemID) override;
    // Plays the letter's first tone, unless this card's own sound is still playing (the pooled
    // player it used last may be playing another card's by now).
    void OnScrollClick() override;
    void OnScrollPitch() override {}

    unsigned PointerHandlers() const override { return engine::kPointerDown | engine::kPointerUp; }
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

  private:
    LetterPtr _letter;
    engine::Ref<engine::AudioSource> _player;
};

class FScrollPage : public engine::Component {
  public:
    static constexpr int kCardObjects = 5;
    static constexpr int kCards = 10;
    static constexpr float kSetUpDelay = 1.0f;
    static constexpr float kMoveToDuration = 0.35f;
    static constexpr float kCoastTime = 0.35f;
    static constexpr float kStopBelow = 0.5f;
    static constexpr int kDefaultCentre = 3;
    // Parked card objects stand here.
    static constexpr engine::Vector2 kParked{-30000, -30000};

    // Parameters set by the layout.
    bool IsAutoInit = true;
    engine::Ref<engine::GameObject> Content;
    engine::Vector2 Margin;
    engine::Vector2 ScrollSize;
    FSlideType SlideType = FSlideType::Horizontal;
    float SlideCoefficient = 0;
    float PicthScale = 0;

    // The ten cards in index order; none until set-up.
    std::optional<std::vector<FScollObject>> ScollList;
    bool isScroll = false;
    engine::Vector2 moveVector;
    int NowItemID = 0;
    float ruler = 60;
    std::string templatePath = "item";

    // One second after start (when IsAutoInit): InitItem() and Init(3).
    void Start() override;
    // While dragging: the first touch's movement moves the cards.
    void Update() override;
    // Card objects follow their cards into and out of view.
    void LateUpdate() override;

    void InitItem();
    void Init(int defultID);
    // Set-up at once, for a host that shows the page the moment it opens: the card objects,
    // card centre at the centre, and the cards in view placed on them in this frame.
    void SetUpNow(int centre);
    // A finger went down: dragging starts and coasting, snapping and moving stop. Ignored
    // until the cards exist.
    void OnScrollDown();
    // The finger was lifted: coast, then snap the nearest card to the centre.
    void OnScrollUp();
    void MoveScrollItem(engine::Vector2 Delta);
    void sizeUpdata(FScollObject& fobject);
    void MoveToItemID(int itemCount);
    // The card at index NowItemID; null before set-up.
    FScollObject* CurSelectObject();
    void AddQueueItem(engine::GameObject* item);
    engine::GameObject* GetQueueItem();
    static float BackEaseOut(float t, float b, float c, float d);

    // The logical card that stands for the letter with that id; null when none does.
    FScollObject* CardOfLetter(int letterId);
    // Whether a move-to is under way.
    bool moving() const { return _moving; }

    // The list position of the card nearest the centre; the earlier one of two as near.
    size_t NearestCard() const;
    size_t pooled() const { return _pool.size(); }

    unsigned PointerHandlers() const override {
        return engine::kPointerDown | engine::kPointerUp | engine::kPointerExit;
    }
    void OnPointerDown(engine::PointerEventData&) override;
    void OnPointerUp(engine::PointerEventData&) override;
    void OnPointerExit(engine::PointerEventData&) override;

  private:
    engine::Routine SetUp();
    engine::Routine CoastAndSnap();
    engine::Routine MoveTo(int itemID, int generation);
    void Recycle();
    float Step() const;

    std::deque<engine::Ref<engine::GameObject>> _pool;
    // Bumped by every move-to (and every press): older move-to routines stop.
    int _moveGeneration = 0;
    bool _moving = false;
};

}  // namespace FScrollPage
