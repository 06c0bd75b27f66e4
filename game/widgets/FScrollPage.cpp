// The paged scroller: set-up, dragging, coasting and snapping, move-to, scaling, recycling of
// the card objects, and the cards' taps.
#include "game/widgets/FScrollPage.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/SoundManager.h"
#include "game/widgets/Alphabet.h"

namespace FScrollPage {

using engine::GameObject;
using engine::Vector2;

namespace {

void LogLine(const std::string& line) {
    engine::Log::Info("paged scroller: " + line);
}

}  // namespace

// ---------------------------------------------------------------- FScollObject

FScollObject::FScollObject(GameObject* rect, int id, Vector2 position, Vector2 lastPosition)
    : rectTransform(rect), countID(id), postion(position), lastpostion(lastPosition) {
    // Without a catalogue the card is still made, with a null Letter: it scrolls like the others,
    // but CardOfLetter passes over it and a tap on it plays nothing.
    if (AlphabetManeger* catalogue = AlphabetManeger::Instance.get()) {
        Letter = catalogue->GetLetter(GameDefine::LetterType::整体认读音节, countID + kFirstId);
    } else {
        LogLine("no catalogue for card " + std::to_string(countID));
    }
}

// ---------------------------------------------------------------- FScrollItem

void FScrollItem::SetLetter(const LetterPtr& letter) {
    // Recycle calls this each time it hands out a card object, so an object that returns to the
    // same letter keeps its tile as it is.
    if (letter == _letter) return;
    _letter = letter;
    GameObject* holder = gameObject()->FindChild("Tile");
    if (!holder) return;
    Alphabet* tile = nullptr;
    // The tile is looked up among the holder's children, so the one made on the first call is
    // found again and reused for later letters.
    for (int i = 0; i < holder->childCount() && !tile; ++i)
        tile = holder->child(i)->GetComponent<Alphabet>();
    if (!tile) {
        AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
        if (!catalogue || !letter) return;
        tile = catalogue->GetAlphabet(holder, letter, false, 1.0f, nullptr);
        if (!tile) return;
        // The card takes the touches: the tile only shows the letter.
        if (auto* button = tile->GetComponent<engine::Button>()) button->SetEnabled(false);
        if (auto* panel = tile->GetComponent<engine::Image>())
            panel->color = engine::Color::Clear();
    } else {
        tile->SetLetter(letter, false);
    }
    // The tone the card plays.
    tile->SetPitch(1);
}

void FScrollItem::OnScrollInit(FScrollPage* page, int itemID) {
    scrollPage = page;
    ItemID = itemID;
}

void FScrollItem::OnScrollClick() {
    if (!_letter) return;
    // Clips are named by letter id and tone: the letter with id 74 plays "74-1".
    const std::string clip = std::to_string(_letter->id) + "-1";
    if (engine::AudioSource* p = _player.get();
        p && p->isPlaying() && p->clip && p->clip->name == clip) {
        return;
    }
    if (!SoundManager::Instance) {
        LogLine("no sound service to play card " + std::to_string(ItemID));
        return;
    }
    _player = SoundManager::Instance->PlayAudio(clip);
}

void FScrollItem::OnPointerDown(engine::PointerEventData& e) {
    // A press during a drag must not restart it, since OnScrollDown would clear the movement
    // gathered so far.
    if (FScrollPage* page = scrollPage.get(); page && !page->isScroll) page->OnScrollDown();
    lastPointer = e.canvasPosition;
}

void FScrollItem::OnPointerUp(engine::PointerEventData& e) {
    FScrollPage* page = scrollPage.get();
    // If the page has already ended the drag, by its own release or exit handler, this release
    // starts no second coast and does not count as a tap.
    if (!page || !page->isScroll) return;
    page->OnScrollUp();
    // Only the distance between the two end points counts: a shift of (1, 1) is about 1.41 units
    // and a tap, one of (2, 1) is about 2.24 and not.
    if ((e.canvasPosition - lastPointer).Length() <= kTapSlop) OnScrollClick();
}

// ---------------------------------------------------------------- FScrollPage

void FScrollPage::Start() {
    if (IsAutoInit) StartCoroutine(SetUp());
}

engine::Routine FScrollPage::SetUp() {
    co_await engine::WaitForSeconds(kSetUpDelay);
    // InitItem must come first: Init lays out the list that it creates.
    InitItem();
    Init(kDefaultCentre);
}

void FScrollPage::InitItem() {
    ScollList.emplace();
    GameObject* content = Content.get();
    if (!content) LogLine("no content to hold the card objects");
    for (int a = 0; content && a < kCardObjects; ++a) {
        GameObject* item = engine::Resources::Instantiate(templatePath, content);
        if (!item) break;  // the resources have logged the missing template
        engine::Transform* t = item->transform();
        t->SetLocalPosition({kParked.x, kParked.y, 0});
        // With anchors and pivot centred, the anchored position is measured from the content's
        // centre, which is what sizeUpdata takes as the distance.
        t->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        t->SetPivot({0.5f, 0.5f});
        t->SetSizeDelta(ScrollSize);
        item->SetName("item" + std::to_string(a));
        AddQueueItem(item);
    }
    // The logical cards start without objects; Recycle lends them some once Init has given them
    // positions.
    for (int id = 0; id < kCards; ++id) ScollList->emplace_back(nullptr, id, Vector2(), Vector2());
}

void FScrollPage::SetUpNow(int centre) {
    // Cancels the delayed set-up from Start, which would otherwise build the cards and a second
    // set of objects later.
    StopAllCoroutines();
    InitItem();
    Init(centre);
    Recycle();
}

void FScrollPage::Init(int defultID) {
    if (GameObject* content = Content.get()) {
        engine::Transform* t = content->transform();
        t->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        t->SetPivot({0.5f, 0.5f});
        t->SetAnchoredPosition({0, 0});
    }
    if (!ScollList) return;
    std::vector<FScollObject>& list = *ScollList;
    for (size_t i = 0; i < list.size(); ++i) {
        auto k = static_cast<float>(i);
        Vector2 p = SlideType == FSlideType::Horizontal
                        ? Vector2((ScrollSize.x + Margin.x) * k, 0)
                        : Vector2(0, -(ScrollSize.y + Margin.y) * k);
        // lastpostion keeps this uncentred value until MoveTo overwrites it with the current
        // position.
        list[i].postion = list[i].lastpostion = p;
    }
    if (list.empty()) return;
    if (defultID < 0 || defultID >= static_cast<int>(list.size())) {
        LogLine("no card " + std::to_string(defultID) + " to centre; card 0 instead");
        defultID = 0;
    }
    NowItemID = defultID;
    // A copy, not a reference: the loop below also moves the centre card, and a reference would
    // turn to zero there and leave the cards after it unshifted. With cards 220 units apart and
    // card 3 centred, card 0 ends at -660, card 3 at 0 and card 4 at 220.
    const Vector2 centre = list[static_cast<size_t>(defultID)].postion;
    for (FScollObject& card : list) card.postion = card.postion - centre;
}

void FScrollPage::OnScrollDown() {
    // Before the cards exist there is nothing to drag; the set-up goes on.
    if (!ScollList) return;
    isScroll = true;
    StopAllCoroutines();
    // A move-to stopped by the line above never reaches its own reset of this flag.
    _moving = false;
    ++_moveGeneration;
    // Drops speed left from an interrupted coast, so a press without movement goes straight to the
    // snap on release.
    moveVector = {0, 0};
}

void FScrollPage::Update() {
    if (!isScroll) return;
    if (engine::Input::touchCount() > 0) {
        // Touch movement is in pixels; the cards move in canvas units.
        const float scale = engine::Screen::scale();
        const Vector2 px = engine::Input::GetTouch(0).deltaPosition;
        // At a scale of 2, a touch movement of 30 pixels becomes 15 units; a scale of zero or less
        // leaves the pixels unconverted instead of dividing by it.
        moveVector = scale > 0 ? px * (1.0f / scale) : px;
    }
    if (SlideType == FSlideType::Horizontal) {
        moveVector.y = 0;
    } else {
        moveVector.x = 0;
    }
    // moveVector stays set after this call, and its last value is the speed with which
    // CoastAndSnap begins.
    MoveScrollItem(moveVector);
}

void FScrollPage::MoveScrollItem(Vector2 Delta) {
    if (Delta == Vector2(0, 0) || !ScollList) return;
    // Delta is a copy, so this limits the step of one frame but not the caller's moveVector.
    if (Delta.x > 60) Delta.x = ruler;
    if (Delta.x < -60) Delta.x = -ruler;
    if (Delta.y < -60) Delta.y = -ruler;
    if (Delta.y > 60) Delta.y = ruler;
    // A higher SlideCoefficient makes the cards heavier: at 0 the first factor is 2.2, at 0.6 it
    // is 1. The second term adds a small share that grows with the frame time.
    const Vector2 step =
        Delta * ((1 - SlideCoefficient + 0.1f) * 2) + Delta * engine::Time::deltaTime();
    for (FScollObject& card : *ScollList) {
        card.postion = card.postion + step;
        // The scale comes from the object's anchored position, which Recycle writes, so it
        // reflects the last placement and not the step just added.
        sizeUpdata(card);
    }
}

float FScrollPage::Step() const {
    return SlideType == FSlideType::Horizontal ? ScrollSize.x + Margin.x : ScrollSize.y + Margin.y;
}

void FScrollPage::sizeUpdata(FScollObject& fobject) {
    GameObject* rect = fobject.rectTransform.get();
    if (!rect) return;
    const float d = rect->transform()->anchoredPosition().Length();
    const float step = Step();
    // t runs from 0 at the centre to 1 at one step away or more. With PicthScale 0.2 the scale is
    // 1.2 at the centre, 1.1 half a step out and 1 from a full step on; a step of zero also gives
    // 1.
    const float t = step > 0 ? std::min(d / step, 1.0f) : 1.0f;
    const float s = 1 + (1 - t) * PicthScale;
    rect->transform()->SetLocalScale({s, s, 1});
}

void FScrollPage::OnScrollUp() {
    // Cleared first, so that Update no longer moves the cards while the routine does.
    isScroll = false;
    StartCoroutine(CoastAndSnap());
}

size_t FScrollPage::NearestCard() const {
    // An empty list also yields 0, so callers must check for cards before using the result as an
    // index.
    size_t best = 0;
    if (!ScollList) return best;
    const std::vector<FScollObject>& list = *ScollList;
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i].postion.Length() < list[best].postion.Length()) best = i;
    }
    return best;
}

engine::Routine FScrollPage::CoastAndSnap() {
    if (!ScollList || ScollList->empty()) co_return;
    // The share of speed lost per frame: with SlideCoefficient 0.6 it is 0.19, so a speed of 20
    // falls to 16.2 and then to about 13.1.
    const float k = SlideCoefficient * 0.15f + 0.1f;
    float clock = 0;
    while (moveVector.Length() >= kStopBelow && clock < kCoastTime) {
        MoveScrollItem(moveVector);
        moveVector = moveVector * (1 - k);
        clock += engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    FScollObject& chosen = (*ScollList)[NearestCard()];
    NowItemID = chosen.countID;
    // From here on moveVector is not a speed but the chosen card's remaining offset from the
    // centre.
    moveVector = chosen.postion;
    Vector2 last = moveVector;
    while (moveVector.Length() >= kStopBelow) {
        for (FScollObject& card : *ScollList) {
            // Each card moves by the amount the offset shrank since the last frame. With an offset
            // of 100 and k at 0.1, the first pass moves nothing, the next 10 units, then 9.
            card.postion = card.postion - (last - moveVector);
            // Rescaled as they go, so that the card that comes to the centre ends the largest.
            sizeUpdata(card);
        }
        last = moveVector;
        moveVector = moveVector * (1 - k);
        co_await engine::NextFrame();
    }
}

void FScrollPage::MoveToItemID(int itemCount) {
    StartCoroutine(MoveTo(itemCount, ++_moveGeneration));
}

FScollObject* FScrollPage::CardOfLetter(int letterId) {
    if (!ScollList) return nullptr;
    for (FScollObject& card : *ScollList) {
        if (card.Letter && card.Letter->id == letterId) return &card;
    }
    return nullptr;
}

engine::Routine FScrollPage::MoveTo(int itemID, int generation) {
    if (!ScollList) co_return;
    std::vector<FScollObject>& list = *ScollList;
    std::optional<size_t> m;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].countID == itemID) m = i;
    }
    if (!m) {
        LogLine("no card " + std::to_string(itemID) + " to move to");
        co_return;
    }
    // From where the cards stand now, so that the card asked for ends at the centre whatever
    // moved them since the last move-to.
    for (FScollObject& card : list) card.lastpostion = card.postion;
    const Vector2 offset = Vector2(0, 0) - list[*m].postion;
    float clock = 0;
    _moving = true;
    for (;;) {
        clock += engine::Time::deltaTime();
        // Clamped so that the last pass uses exactly 1, where the easing yields the full offset.
        const float p = std::clamp(clock / kMoveToDuration, 0.0f, 1.0f);
        const float scale = BackEaseOut(p, 0, 1, 1);
        for (FScollObject& card : list) {
            card.postion = card.lastpostion + offset * scale;
            sizeUpdata(card);
        }
        // Tested after the cards are placed, so the pass with p at 1 is carried out before the
        // loop ends.
        if (clock > kMoveToDuration) break;
        co_await engine::NextFrame();
        // Checked right after the wait, before a card is touched, so an outdated routine does not
        // write over a newer one's positions.
        if (generation != _moveGeneration) co_return;
    }
    _moving = false;
    for (FScollObject& card : list) card.lastpostion = card.postion;
    FScollObject& target = list[*m];
    // Compared before NowItemID is updated below: a move to the card already selected makes no
    // OnScrollPitch call, nor does one to a card without an object.
    if (itemID != NowItemID) {
        if (GameObject* rect = target.rectTransform.get()) {
            for (const auto& c : rect->components()) {
                if (auto* item = dynamic_cast<IFScrollItem*>(c.get())) {
                    item->OnScrollPitch();
                    break;
                }
            }
        }
    }
    NowItemID = itemID;
}

FScollObject* FScrollPage::CurSelectObject() {
    if (!ScollList || NowItemID < 0 || NowItemID >= static_cast<int>(ScollList->size()))
        return nullptr;
    // NowItemID holds a countID, which serves as an index because InitItem numbers the cards in
    // list order.
    return &(*ScollList)[static_cast<size_t>(NowItemID)];
}

void FScrollPage::AddQueueItem(GameObject* item) {
    if (!item) return;
    // An object queued twice would be lent to two cards at once.
    for (const auto& r : _pool) {
        if (r.get() == item) return;
    }
    _pool.emplace_back(item);
}

GameObject* FScrollPage::GetQueueItem() {
    while (!_pool.empty()) {
        GameObject* item = _pool.front().get();
        _pool.pop_front();
        if (item) return item;  // an object destroyed meanwhile is passed over
    }
    return nullptr;
}

float FScrollPage::BackEaseOut(float t, float b, float c, float d) {
    // Overshoots before settling: with b 0 and c and d 1, t at 0 gives 0, 0.5 gives about 1.09 and
    // 1 gives 1, so a move of 440 units stands near 479 halfway.
    const float u = t / d - 1;
    return c * (u * u * (2.70158f * u + 1.70158f) + 1) + b;
}

void FScrollPage::LateUpdate() {
    Recycle();
}

// Cards are visited in list order, so an object freed by one card can serve a later card in the
// same pass, while an earlier card waits for the next pass.
void FScrollPage::Recycle() {
    if (!ScollList) return;
    const float contentX = Content ? Content->transform()->localPosition().x : 0;
    for (FScollObject& card : *ScollList) {
        GameObject* rect = card.rectTransform.get();
        // In a row with cards 200 wide and 220 apart, the limit is 500 units to either side, a
        // span that holds at most five cards, as many as there are objects.
        if (std::fabs(card.postion.x - contentX) > ScrollSize.x * 2.5f) {
            if (rect) {
                rect->transform()->SetAnchoredPosition(kParked);
                AddQueueItem(rect);
                // The card must let go of the object once it is queued, or it would go on moving
                // it after another card takes it.
                card.rectTransform.reset();
            }
        } else if (!rect) {
            GameObject* item = GetQueueItem();
            if (!item) continue;  // more cards in view than objects: shown once one frees up
            card.rectTransform = item;
            if (auto* behaviour = item->GetComponent<FScrollItem>()) {
                behaviour->OnScrollInit(this, card.countID);
                behaviour->SetLetter(card.Letter);
            }
            // Placed before the scaling below, which reads this position.
            item->transform()->SetAnchoredPosition(card.postion);
            // Drawn at its own size from the first frame, not at the last card's.
            sizeUpdata(card);
        } else {
            rect->transform()->SetAnchoredPosition(card.postion);
        }
    }
}

void FScrollPage::OnPointerDown(engine::PointerEventData&) {
    if (!isScroll) OnScrollDown();
}

void FScrollPage::OnPointerUp(engine::PointerEventData&) {
    if (isScroll) OnScrollUp();
}

// Leaving the page ends the drag as a release does; isScroll is then false, so a release that
// follows starts no second coast.
void FScrollPage::OnPointerExit(engine::PointerEventData&) {
    if (isScroll) OnScrollUp();
}

}  // namespace FScrollPage
