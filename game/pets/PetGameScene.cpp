// PetGameScene: start-up, the countdown, the run frame by frame, item rows and the pool,
// obstacles, lane changes, the reward stars and the finish of the runner game.
#include "game/pets/PetGameScene.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/GameSceneManager.h"
#include "game/core/ScreenHelpers.h"
#include "game/core/SoundManager.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/PetManeger.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Runs the two-lane runner from countdown to finish. Start fills the item pool, lays two rows and
// starts CountDown, which sets _ready; from then on Update moves the pet, shifts the track back
// and lays a new row wherever it recycles a background tile. Items move between _cacheQueue and
// _itemList, and their letter tiles wait in _spareTiles. LateUpdate ends the run at _distance,
// while _gameStop keeps that finish and LeaveRun from both banking the stars. A catch counts in
// _collected at once, but in the displayed starNum when its star lands.
engine::Ref<PetGameScene> PetGameScene::Instance;

namespace {

using screen::PassTouchesThrough;
using screen::Sound;

constexpr int kBgMusic = 10;
constexpr float kCountStart = 0.5f;
constexpr float kCountStep = 1.0f;
constexpr float kStarFlight = 1.0f;
constexpr float kCountDelay = 0.5f;
constexpr float kCountTime = 2.0f;
constexpr float kFirstRow = 2000;
constexpr float kSecondRow = 4000;
// Slots lie at x0 - 900, -550, -200, +150 and +500, so the row at 2000 spans 1100 to 2500 and the
// one at 4000 spans 3100 to 4500.
constexpr float kSlotStart = -900;
constexpr float kSlotGap = 350;
// A row draws r in [0, 100); 71 to 74 put an obstacle in the slot and end the row.
constexpr int kObstacleLow = 71;
// Both bounds are inclusive, so 4 of the 100 possible draws give an obstacle.
constexpr int kObstacleHigh = 74;
// A touch that moves this far sideways (canvas units) is a swipe, else a tap.
constexpr float kSwipe = 80;

void LogLine(const std::string& line) {
    engine::Log::Info("runner: " + line);
}

void SetText(engine::Text* label, int32_t value) {
    if (label) label->text = std::to_string(value);
}

}  // namespace

PetGameScene::PetGameScene() {
    _itemList.reserve(64);
    _basePetList.reserve(32);
    _cacheQueue.reserve(64);
    _spareTiles.reserve(64);
}

// The check keeps a scene that goes away late from clearing the pointer of another one that has
// already put itself in Instance.
PetGameScene::~PetGameScene() {
    if (Instance == this) Instance = nullptr;
}

// ---- start-up -----------------------------------------------------------------------------

void PetGameScene::Start() {
    Instance = this;
    if (SoundManager* sound = Sound()) sound->PlayBg(kBgMusic);
    if (DataManager::Instance) {
        // Read before the run banks anything, because GameEnd uses it as the starting value of the
        // star count-up.
        originStarNum = DataManager::Instance->MainData.StarNum.DataInt();
    } else {
        LogLine("no save store; the run banks nothing");
    }

    engine::Ref<PetGameScene> self(this);
    auto bind = [self](GameObject* go, void (PetGameScene::*handler)()) {
        auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
        if (!button) {
            LogLine("a lane or hall button is missing");
            return;
        }
        // The listener asks the reference for the scene at the time of the click and does nothing
        // if it yields null.
        button->AddListener([self, handler] {
            if (PetGameScene* game = self.get()) (game->*handler)();
        });
    };
    bind(arrowLeft.get(), &PetGameScene::ClickLeft);
    bind(arrowRight.get(), &PetGameScene::ClickRight);
    bind(endBtn.get(), &PetGameScene::ToHall);
    // Tested here so that a layout without a back button doesn't log a missing one, as bind would.
    if (backBtn) bind(backBtn.get(), &PetGameScene::LeaveRun);

    spriteList = engine::Resources::LoadAllSprites("ui/item");
    // Leaves out the last two sprites of the first folder before the second folder is appended: 12
    // sprites give 10, while a list of one or none is kept as it is.
    if (spriteList.size() >= 2) spriteList.resize(spriteList.size() - 2);
    for (auto& sp : engine::Resources::LoadAllSprites("ui/item2")) spriteList.push_back(sp);

    // The sprite list has to be loaded by now, since EnqueueItem draws a picture from it for the
    // item it pools.
    for (int i = 0; i < kPoolSize; ++i) {
        GameObject* item = engine::Resources::Instantiate("prefab/colliderItem", gameObject());
        if (!item) break;  // the resources log the missing template
        item->transform()->SetLocalPosition(outPos);
        item->transform()->SetLocalScale({1, 1, 1});
        item->SetName("collider" + std::to_string(i));
        EnqueueItem(item);
    }

    if (!PetManeger::Instance) {
        LogLine("no pet catalogue; running without a pet");
    } else if (GameObject* pet = PetManeger::Instance->GetCurPet(petObj.get())) {
        if (pet->childCount() > 0) pet->child(0)->transform()->SetLocalEulerAngles({0, 90, 0});
        PassTouchesThrough(pet);
        PetManeger::Instance->AnimatPlay(pet, kIdleState);
        _pet = pet;
        PetManeger::Instance->PlayAudio(pet);
    } else {
        LogLine("no pet is chosen; running without a pet");
    }
    // These rows take their items from the pool filled above. Later rows come from Update, one for
    // each recycled tile.
    SetColliderItem(kFirstRow);
    SetColliderItem(kSecondRow);
    if (GameObject* end = endPos.get()) end->transform()->SetLocalPosition({_distance, 0, 0});
    if (GameObject* pet = petObj.get()) petPos = pet->transform()->localPosition();
    if (GameObject* world = bgParent.get()) bgParentPos = world->transform()->localPosition();
    SetText(meterTxt.get(), 0);
    ShowStarNum();
    StartCoroutine(CountDown());
}

// The run starts 0.5 + 3 x 1 = 3.5 seconds after Start, when _ready lets Update past its early
// return.
engine::Routine PetGameScene::CountDown() {
    co_await engine::WaitForSeconds(kCountStart);
    for (int digit = 3; digit >= 1; --digit) {
        if (SoundManager* sound = Sound()) sound->PlayAudio("game/readyTip");
        if (engine::Image* tip = TimeTip.get()) {
            tip->gameObject()->SetActive(true);
            // The digit itself is the index, so the pictures for 3, 2 and 1 are entries 3, 2 and 1
            // and entry 0 is not used here. With a shorter list the image keeps its previous
            // sprite.
            if (static_cast<size_t>(digit) < numSprite.size()) {
                tip->sprite = numSprite[static_cast<size_t>(digit)];
                tip->SetNativeSize();
            }
        }
        co_await engine::WaitForSeconds(kCountStep);
    }
    if (engine::Image* tip = TimeTip.get()) tip->gameObject()->SetActive(false);
    _ready = true;
    if (GameObject* pet = _pet.get(); pet && PetManeger::Instance) {
        PetManeger::Instance->AnimatPlay(pet, kRunState);
    }
}

// ---- the run ------------------------------------------------------------------------------

void PetGameScene::Update() {
    // Lane keys are read before the _ready test, so the child can already change lanes during the
    // countdown.
    if (!_gameStop) {
        if (engine::Input::GetKeyDown(engine::KeyCode::LeftArrow)) ClickLeft();
        if (engine::Input::GetKeyDown(engine::KeyCode::RightArrow)) ClickRight();
    }
    if (!_ready || _gameStop) return;
    GameObject* pet = petObj.get();
    GameObject* world = bgParent.get();
    if (!pet || !world) return;
    const float dt = engine::Time::deltaTime();
    const float dx = dt * _speed;
    _meter += dx;
    petPos = pet->transform()->localPosition();
    // The pet advances by the same dx that the world moves back below. Positions are read afresh
    // from the transforms, so a lane change made by SetPetPos is kept.
    petPos.x += dx;
    pet->transform()->SetLocalPosition(petPos);
    bgParentPos = world->transform()->localPosition();
    bgParentPos.x -= dx;
    world->transform()->SetLocalPosition(bgParentPos);

    // Finds both ends of the background strip by position, because recycling changes which tile is
    // first and the order in bgs says nothing about it.
    GameObject* leftmost = nullptr;
    GameObject* rightmost = nullptr;
    for (auto& ref : bgs) {
        GameObject* tile = ref.get();
        if (!tile) continue;
        float x = tile->transform()->localPosition().x;
        if (!leftmost || x < leftmost->transform()->localPosition().x) leftmost = tile;
        if (!rightmost || x > rightmost->transform()->localPosition().x) rightmost = tile;
    }
    // Obstacles have a speed of their own, added inside the world that is itself moving. The pet
    // figure is a child of the area, so moving the area carries it along.
    for (auto& ref : _basePetList) {
        if (GameObject* obstacle = ref.get()) {
            Vector3 p = obstacle->transform()->localPosition();
            p.x += dt * kObstacleSpeed;
            obstacle->transform()->SetLocalPosition(p);
        }
    }
    if (leftmost && rightmost &&
        petPos.x - leftmost->transform()->localPosition().x >= kTileRecycle) {
        Vector3 r = rightmost->transform()->localPosition();
        // Puts the tile one spacing beyond the rightmost one, which keeps the strip continuous.
        // The new row is centred on the same x, so its slots run from 900 before to 500 after it.
        // One tile at most is moved per frame.
        leftmost->transform()->SetLocalPosition({r.x + kTileSpacing, r.y, r.z});
        SetColliderItem(r.x + kTileSpacing);
    }
    // Walks backwards because EnqueueItem erases the item from _itemList; the entries still to be
    // visited keep their indices.
    for (size_t i = _itemList.size(); i-- > 0;) {
        GameObject* item = _itemList[i].get();
        if (!item) {
            _itemList.erase(_itemList.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (petPos.x - item->transform()->localPosition().x >= kItemBehind) EnqueueItem(item);
    }
}

void PetGameScene::LateUpdate() {
    if (_meter >= _distance && !_gameStop) {
        // Set before GameEnd so that the finish, and the banking in it, isn't repeated on the next
        // frame.
        _gameStop = true;
        GameEnd();
    }
    // Capped at the goal, since the last frame can overshoot: with a _distance of 1000, a _meter
    // of 1003.2 shows 1000. The label is rewritten only when the whole number changes.
    int32_t shown = static_cast<int32_t>(std::min(std::floor(_meter), std::floor(_distance)));
    if (shown != _shownMeter) {
        _shownMeter = shown;
        SetText(meterTxt.get(), shown);
    }
}

// ---- lanes --------------------------------------------------------------------------------

void PetGameScene::ClickLeft() {
    SetPetPos(true);
}

void PetGameScene::ClickRight() {
    SetPetPos(false);
}

void PetGameScene::SetPetPos(bool left) {
    if (GameObject* pet = _pet.get(); pet && PetManeger::Instance) {
        PetManeger::Instance->PlayAudio(pet);
    }
    GameObject* holder = petObj.get();
    if (!holder) return;
    Vector3 p = holder->transform()->localPosition();
    p.y = left ? kLeftLane : kRightLane;
    holder->transform()->SetLocalPosition(p);
    // Keeps the cached position in step with the transform, so both hold the new lane's y.
    petPos = p;
}

void PetGameScene::TouchDown(Vector2 canvas) {
    _touching = true;
    _touchStart = canvas;
}

void PetGameScene::TouchUp(Vector2 canvas) {
    // A release without a recorded press is ignored.
    if (!_touching) return;
    _touching = false;
    if (_gameStop) return;
    Vector2 d = canvas - _touchStart;
    // A move of (-120, 30) is a swipe to the left lane. A move of (10, 5) is a tap, and the side
    // of x = 0 where it began picks the lane. Moves that fit neither, such as (20, 200) or (100,
    // 150), change nothing.
    if (std::fabs(d.x) >= kSwipe && std::fabs(d.x) > std::fabs(d.y)) {
        SetPetPos(d.x < 0);
    } else if (std::fabs(d.x) < kSwipe && std::fabs(d.y) < kSwipe) {
        SetPetPos(_touchStart.x < 0);
    }
}

void PetGameScene::ToHall() {
    if (SoundManager* sound = Sound()) sound->PlayClick();
    if (GameSceneManager::Instance) {
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
    }
}

void PetGameScene::LeaveRun() {
    // After the finish _gameStop is already true, so the button just goes to the hall and
    // GameEnd's banking isn't repeated. During a run, setting it also stops LateUpdate from
    // calling GameEnd later.
    if (!_gameStop) {
        // The run ends here: what was caught is the child's, as at the finish.
        _gameStop = true;
        if (DataManager::Instance && _collected > 0) {
            DataManager::Instance->MainData.StarNum.ChangeValue(_collected);
        }
    }
    ToHall();
}

// ---- rows, letters and obstacles ----------------------------------------------------------

std::array<bool, 5> PetGameScene::RowSlots(const std::array<int, 5>& draws) {
    std::array<bool, 5> used{};
    for (int d : draws) {
        if (d >= 0 && d < 5) used[static_cast<size_t>(d)] = true;
    }
    return used;
}

// Lays one row around x0 in the world's local space. The lane is drawn separately for each filled
// slot, so neighbouring items may lie in different lanes.
void PetGameScene::SetColliderItem(float x0) {
    GameObject* world = bgParent.get();
    if (!world) return;
    std::array<int, 5> draws{};
    for (int& d : draws) d = engine::Random::Range(0, 5);
    const std::array<bool, 5> used = RowSlots(draws);
    for (int i = 0; i < 5; ++i) {
        if (!used[static_cast<size_t>(i)]) continue;
        float y = engine::Random::Range(0, 2) == 0 ? -kItemLaneY : kItemLaneY;
        GameObject* item = DequeueItem();
        if (!item) return;
        item->SetParent(world, false);
        Vector3 pos{x0 + kSlotStart + kSlotGap * static_cast<float>(i), y, 0};
        item->transform()->SetLocalPosition(pos);
        item->transform()->SetLocalScale({1, 1, 1});
        int r = engine::Random::Range(0, 100);
        if (r >= kObstacleLow && r <= kObstacleHigh) {
            // The item was taken before the draw, so it goes back to the pool and the obstacle
            // gets its position. Leaving the loop here means a row holds at most one obstacle, as
            // its last entry.
            EnqueueItem(item);
            SetColliderPet(pos);
            break;
        }
        SetRandomLetter(item);
        _itemList.emplace_back(item);
    }
    // The pet runs over what lies on the track.
    if (GameObject* pet = petObj.get()) pet->transform()->SetAsLastSibling();
}

// Names that don't convert to a letter type are dropped, so a saved list with no usable name falls
// back to the type being learned, just like an empty one. The result is empty if that fallback has
// no catalogue to ask.
std::vector<std::string> PetGameScene::LetterGroups() {
    std::vector<std::string> groups;
    if (DataManager::Instance) {
        for (const std::string& name :
             DataManager::Instance->MainData.AlphabetLearnType.StringList()) {
            if (GameDefine::LetterTypeFromName(name)) {
                groups.push_back(name);
            } else {
                LogLine("the saved letter group \"" + name + "\" is not a letter type; skipped");
            }
        }
    }
    if (groups.empty() && AlphabetManeger::Instance) {
        // Nothing finished yet: the letters of the type being learned.
        groups.emplace_back(GameDefine::ToName(AlphabetManeger::Instance->NotLearnType()));
    }
    return groups;
}

// Hangs a letter tile on the item, reusing a spare one before asking the catalogue for a new one.
// When no group, letter or tile can be had, the item stays on the track with its picture alone.
void PetGameScene::SetRandomLetter(GameObject* item) {
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    if (!catalogue || !item) return;
    std::vector<std::string> groups = LetterGroups();
    if (groups.empty()) return;
    const std::string& name =
        groups[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(groups.size())))];
    auto type = GameDefine::LetterTypeFromName(name);
    if (!type) return;
    LetterPtr letter = catalogue->GetTypeRandom(*type);
    if (!letter) return;
    // The pitch, 0 to 4, is set before the letter is handed to the tile.
    letter->pitch = engine::Random::Range(0, 5);
    Alphabet* tile = TakeSpareTile(item);
    if (tile) {
        tile->SetLetter(letter, false);
    } else {
        tile = catalogue->GetAlphabet(item, letter, false, 1.0f, [](const LetterPtr&, int) {});
    }
    if (!tile) return;
    tile->SetColor(engine::Color::White());
    if (auto* bg = tile->GetComponent<engine::Image>()) {
        bg->raycastTarget = false;
        if (auto bubble = engine::Resources::LoadSprite("ui/runner/bubble")) {
            bg->sprite = bubble;
            bg->color = engine::Color::White();
        }
    }
    // Set last for both sources, because TakeSpareTile resets a reused tile to the item's origin.
    tile->transform()->SetLocalPosition({0, 40, 0});
}

void PetGameScene::SetColliderPet(Vector3 position) {
    GameObject* world = bgParent.get();
    if (!world) return;
    GameObject* area = engine::Resources::Instantiate("prefab/triggerItem", world);
    if (!area) return;
    area->transform()->SetLocalPosition(position);
    area->transform()->SetLocalScale({1, 1, 1});
    // The tag goes on the area itself, so it is there even if the catalogue supplies no pet
    // figure.
    area->SetTag(kObstacleTag);
    if (PetManeger::Instance) {
        if (GameObject* pet = PetManeger::Instance->GetRandomBasePet(area)) {
            pet->transform()->SetLocalPosition({0, 0, 0});
            pet->transform()->SetLocalScale({1, 1, 1});
            if (pet->childCount() > 0) pet->child(0)->transform()->SetLocalEulerAngles({0, 90, 0});
            PassTouchesThrough(pet);
            PetManeger::Instance->AnimatPlay(pet, kWalkState);
        }
    }
    _basePetList.emplace_back(area);
}

// ---- the pool -----------------------------------------------------------------------------

Alphabet* PetGameScene::LetterOf(GameObject* item) {
    if (!item) return nullptr;
    // Child 0 holds the item's picture, so the search starts at 1. Destroyed children may still be
    // listed and are skipped.
    for (int i = 1; i < item->childCount(); ++i) {
        GameObject* child = item->child(i);
        if (child->destroyed()) continue;
        if (auto* tile = child->GetComponent<Alphabet>()) return tile;
    }
    return nullptr;
}

bool PetGameScene::inPool(const GameObject* item) const {
    return std::any_of(_cacheQueue.begin(), _cacheQueue.end(),
                       [item](const engine::Ref<GameObject>& r) { return r.get() == item; });
}

// Returns an item to the pool: takes off its letter, draws a new picture for its next use and
// removes it from _itemList. The item's position and parent stay unchanged until it is handed out
// again.
void PetGameScene::EnqueueItem(GameObject* item) {
    if (!item) return;
    // An item that is pooled already (an eaten one lying on the track) stays pooled once, so
    // that no two rows ever take the same item.
    if (inPool(item)) return;
    for (int i = 1; i < item->childCount(); ++i) {
        GameObject* child = item->child(i);
        if (child->destroyed()) continue;
        if (child->GetComponent<Alphabet>()) {
            SpareTile(child);
        } else {
            GameObject::Destroy(child);
        }
        // Stops after the first live child. SpareTile has just moved that child to another parent,
        // so the child list being walked has changed.
        break;
    }
    if (!spriteList.empty() && item->childCount() > 0) {
        if (auto* img = item->child(0)->GetComponent<engine::Image>()) {
            img->sprite = spriteList[static_cast<size_t>(
                engine::Random::Range(0, static_cast<int>(spriteList.size())))];
            img->SetNativeSize();
        }
    }
    // Leaving the track list as the item enters the pool keeps it from being in both at once.
    std::erase_if(_itemList, [item](const engine::Ref<GameObject>& r) { return r.get() == item; });
    _cacheQueue.emplace_back(item);
}

void PetGameScene::SpareTile(GameObject* tile) {
    if (auto* letter = tile->GetComponent<Alphabet>()) letter->Close();
    tile->SetParent(gameObject(), false);
    // Hidden because it now hangs under the scene's own object; TakeSpareTile turns it on again.
    tile->SetActive(false);
    _spareTiles.emplace_back(tile);
}

Alphabet* PetGameScene::TakeSpareTile(GameObject* item) {
    while (!_spareTiles.empty()) {
        GameObject* tile = _spareTiles.back().get();
        // Removed before the checks, so a dead or unsuitable entry is dropped for good and the
        // loop is sure to end.
        _spareTiles.pop_back();
        if (!tile || tile->destroyed()) continue;
        auto* letter = tile->GetComponent<Alphabet>();
        if (!letter) continue;
        tile->SetParent(item, false);
        tile->SetActive(true);
        tile->transform()->SetLocalPosition({0, 0, 0});
        tile->transform()->SetLocalScale({1, 1, 1});
        return letter;
    }
    return nullptr;
}

// Hands out the item that has been pooled longest. Destroyed entries are discarded on the way, and
// an empty pool grows by a new instance, which gets a drawn picture the first time it is pooled.
// Callers must handle null, in case the template can't be created.
GameObject* PetGameScene::DequeueItem() {
    while (!_cacheQueue.empty()) {
        GameObject* item = _cacheQueue.front().get();
        _cacheQueue.erase(_cacheQueue.begin());
        if (item && !item->destroyed()) return item;
    }
    return engine::Resources::Instantiate("prefab/colliderItem", gameObject());
}

// ---- stars and the finish -----------------------------------------------------------------

Vector3 PetGameScene::ToOwnSpace(Vector3 world) const {
    Vector2 local;
    // A failed conversion gives the origin of this object's space.
    if (!transform()->WorldToLocal(world.xy(), local)) return {};
    return {local.x, local.y, 0};
}

void PetGameScene::ShowStarNum() {
    SetText(starTxt.get(), starNum);
}

void PetGameScene::GetStarTip(GameObject* item) {
    if (!item) return;
    // Counted at once, apart from starNum, so that banking doesn't depend on the star's flight.
    // With three caught and one still flying, _collected is 3 and starNum is 2.
    ++_collected;
    if (SoundManager* sound = Sound()) sound->PlayAudio("game/Gold");
    engine::Ref<PetGameScene> self(this);
    auto landed = [self](engine::Ref<GameObject> star) {
        if (GameObject* s = star.get()) GameObject::Destroy(s);
        if (PetGameScene* game = self.get()) {
            ++game->starNum;
            game->ShowStarNum();
        }
    };
    GameObject* star = engine::Resources::Instantiate("prefab/starTip", gameObject());
    if (!star) {
        // Without a star to show, the displayed number still goes up after the usual flight time.
        Invoke(kStarFlight, [landed] { landed(nullptr); });
        return;
    }
    Vector3 from = ToOwnSpace(item->transform()->position());
    // Without a counter icon to aim at, the star stays over the item for its flight and is still
    // counted on landing.
    Vector3 to = from;
    if (engine::Text* label = starTxt.get(); label && label->gameObject()->childCount() > 0) {
        to = ToOwnSpace(label->gameObject()->child(0)->transform()->position());
    }
    star->transform()->SetLocalPosition(from);
    star->transform()->SetLocalScale({1, 1, 1});
    engine::Ref<GameObject> starRef(star);
    engine::Tweens::LocalMoveX(star->transform(), to.x, kStarFlight);
    // Height has its own easing, so it can change at a different rate from the sideways move. The
    // landing is attached to this tween alone, which counts the star once.
    engine::Tweens::LocalMoveY(star->transform(), to.y, kStarFlight)
        ->SetEase(engine::Ease::OutCubic)
        ->OnComplete([landed, starRef] { landed(starRef); });
}

void PetGameScene::GameEnd() {
    // Moved out first because EnqueueItem erases from _itemList, which would invalidate a loop
    // running over that list. The clear gives the moved-from vector a known empty state.
    std::vector<engine::Ref<GameObject>> onTrack = std::move(_itemList);
    _itemList.clear();
    for (auto& item : onTrack) EnqueueItem(item.get());
    if (GameObject* arrow = arrowLeft.get(); arrow && arrow->parent()) {
        arrow->parent()->SetActive(false);
    }
    if (GameObject* pet = _pet.get(); pet && PetManeger::Instance) {
        PetManeger::Instance->AnimatPlay(pet, kHappyState);
        PetManeger::Instance->PlayAudio(pet);
    }
    // Every letter collected is banked, stars still on their way included, so that leaving at
    // once loses none of them.
    if (DataManager::Instance) DataManager::Instance->MainData.StarNum.ChangeValue(_collected);
    // Uses _collected because starNum may still lag behind by the stars in flight.
    SetText(addStarTxt.get(), _collected);
    if (GameObject* panel = addTipObj.get()) panel->SetActive(true);
    // With 40 stars at the start and 7 caught, the panel counts from 40 to 47. Both values must be
    // set before CountStars runs, as it reads them for its tween.
    star1 = originStarNum;
    star2 = originStarNum + _collected;
    SetText(originTxt.get(), star1);
    StartCoroutine(CountStars());
    engine::Ref<PetGameScene> self(this);
    auto showButton = [self] {
        if (PetGameScene* game = self.get(); game && game->endBtn) game->endBtn->SetActive(true);
    };
    if (SoundManager* sound = Sound()) {
        // The end button is shown through the callback handed to the sound. Without a sound
        // manager it is shown directly, so the child can still leave.
        sound->PlayAudio("game/Win01", false, showButton);
    } else {
        showButton();
    }
}

engine::Routine PetGameScene::CountStars() {
    co_await engine::WaitForSeconds(kCountDelay);
    // The tween's callback holds its own reference to the label and tests it on each step, so it
    // needs nothing from the scene while counting.
    engine::Ref<engine::Text> label = originTxt;
    engine::Tweens::Int(
        star1, star2, kCountTime,
        [label](int v) {
            if (engine::Text* t = label.get()) t->text = std::to_string(v);
        },
        label ? label->gameObject() : nullptr);
}
