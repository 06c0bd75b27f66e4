// DragAlphabetGame: items and cells, the pointer handlers, the tongues, the pet walk, eating
// and the reward stars of the drag game.
#include "game/pets/DragAlphabetGame.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/GameSceneManager.h"
#include "game/core/ScreenHelpers.h"
#include "game/core/SoundManager.h"
#include "game/core/StarEnent.h"
#include "game/pets/FruitxItem.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/FollowBody.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/PetManeger.h"
#include "game/widgets/WordCell.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

using screen::PassTouchesThrough;
using screen::Sound;

constexpr int kWalkState = 19;
constexpr int kSnapState = 3;
constexpr float kSlideSpeed = 10.0f;
constexpr float kHopDelay = 0.5f;
constexpr float kStarFlight = 1.0f;
constexpr float kEndDelay = 2.0f;

void LogLine(const std::string& line) {
    engine::Log::Info("drag game: " + line);
}

// The first active component of that kind in the subtree, or null.
template <typename T>
T* FirstInChildren(GameObject* go) {
    if (!go) return nullptr;
    auto all = go->GetComponentsInChildren<T>();
    return all.empty() ? nullptr : all.front();
}

// The tile or word on an item is drawn in white on a dark see-through badge that holds every
// letter and mark, so that they read on every fruit and every board colour (white on the badge
// over white is still 8:1).
constexpr engine::Color kBadge{0.30f, 0.14f, 0.08f, 0.85f};
constexpr float kBadgePadding = 12;
constexpr float kBadgeMinWidth = 150;  // a narrow letter (i) still gets a card, not a stick

// The width a row of pictures takes: the sum of its pictures' widths.
float RowWidth(GameObject* row) {
    float width = 0;
    for (int i = 0; i < row->childCount(); ++i) width += row->child(i)->transform()->sizeDelta().x;
    return width;
}

// The size a label's badge needs to hold everything of it: its own rectangle, and each row
// of pictures (laid out about its anchored position) with a margin. Rows are measured from
// their pictures, so that this holds before the first layout pass.
Vector2 LabelSize(GameObject* label, bool snug) {
    Vector2 size = label->transform()->sizeDelta();
    float halfW = snug ? 0 : size.x / 2, halfH = size.y / 2;
    for (int i = 0; i < label->childCount(); ++i) {
        GameObject* child = label->child(i);
        if (!child->activeSelf()) continue;  // a word's picture, when it has none
        engine::Transform* t = child->transform();
        const float k = t->localScale().x;
        Vector2 at = t->anchoredPosition();
        Vector2 half = t->sizeDelta() * (0.5f * k);
        if (child->GetComponent<engine::HorizontalLayoutGroup>()) half.x = RowWidth(child) * k / 2;
        halfW = std::max(halfW, std::abs(at.x) + half.x + kBadgePadding);
        halfH = std::max(halfH, std::abs(at.y) + half.y + kBadgePadding);
    }
    return {2 * halfW, 2 * halfH};
}

// Lays an item out side by side in its cell: the fruit on the left and the label on its badge
// on the right, the pair centred, everything within DragAlphabetGame::kItemBox so that no item
// reaches a neighbour in any cell. The label shrinks when it would not fit.
void LayOutItem(GameObject* item, GameObject* label) {
    if (!item || !label) return;
    using Game = DragAlphabetGame;
    if (auto* bg = label->GetComponent<engine::Image>()) bg->color = kBadge;
    const bool tile = label->GetComponent<Alphabet>() != nullptr;
    if (auto* cell = label->GetComponent<WordCell>()) cell->SetTxtColor(engine::Color::White());
    // A tile's own panel is sized for touching; the badge is only as wide as its letters.
    Vector2 size = LabelSize(label, tile);
    size.x = std::max(size.x, kBadgeMinWidth);
    label->transform()->SetSizeDelta(size);
    // A word needs more room than a letter: its fruit is smaller.
    const Vector2 fruit = tile ? Game::kFruitBox : Game::kWordFruitBox;
    const float room = Game::kItemBox.x - fruit.x - Game::kFruitGap;
    const float k = std::min({Game::kLabelScale, room / size.x, Game::kItemBox.y / size.y});
    label->transform()->SetLocalScale({k, k, 1});
    const float labelW = size.x * k;
    const float width = fruit.x + Game::kFruitGap + labelW;
    label->transform()->SetLocalPosition({width / 2 - labelW / 2, 0, 0});
    auto* food = item->GetComponent<FruitxItem>();
    const float fruitX = -width / 2 + fruit.x / 2;
    for (engine::Image* img :
         {food ? food->itemImg.get() : nullptr, food ? food->eyeImg.get() : nullptr}) {
        if (!img) continue;
        img->preserveAspect = true;
        img->transform()->SetSizeDelta(fruit);
        img->transform()->SetLocalPosition({fruitX, 0, 0});
    }
    // The item is touched where it is drawn.
    item->transform()->SetSizeDelta({width, std::max(fruit.y, size.y * k)});
}

}  // namespace

// ---- rules --------------------------------------------------------------------------------

int DragAlphabetGame::FruitLimit(int learnedLetters) {
    return std::min(std::max(learnedLetters, 0) / 5 + 4, kFruitPictures + 1);
}

float DragAlphabetGame::TongueSpeed(float dis) {
    if (dis > 400 && dis < 500) return 7;
    if (dis > 200) return 9;
    if (dis > 20) return 12;
    return 3;
}

float DragAlphabetGame::Angle(Vector2 a, Vector2 b) {
    float deg = std::atan2(b.y - a.y, b.x - a.x) * engine::kRad2Deg;
    if (deg < 0) deg += 360;
    return deg;
}

// ---- start-up -----------------------------------------------------------------------------

void DragAlphabetGame::Start() {
    _colorList = {engine::Color(1, 0.8862745f, 0.6313726f, 1),
                  engine::Color(0.9647059f, 0.95686275f, 0.72156864f, 1),
                  engine::Color(0, 0.1764706f, 0.3137255f, 1),
                  engine::Color(0.9529412f, 0.67058825f, 0.23137255f, 1)};
    engine::Color board = _colorList[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(_colorList.size())))];
    if (auto* img = GetComponent<engine::Image>()) img->color = board;
    LoadItemBg();
    SetItem();
}

void DragAlphabetGame::LoadItemBg() {
    int learned = 0;
    if (DataManager::Instance) {
        learned =
            static_cast<int>(DataManager::Instance->MainData.AlphabetLearn.StringList().size());
    } else {
        LogLine("no save store; counting no learned letters");
    }
    const int limit = FruitLimit(learned);
    auto make = [this](const char* path) -> FruitxItem* {
        GameObject* item = engine::Resources::Instantiate(path, gameObject());
        if (!item) return nullptr;  // the resources log the missing template
        item->transform()->SetLocalPosition(letterDefaultPos);
        item->transform()->SetLocalScale({1, 1, 1});
        itemObj.emplace_back(item);
        return item->GetComponent<FruitxItem>();
    };
    for (int i = 0; i < kFruitCount; ++i) {
        int index = engine::Random::Range(1, limit);
        if (FruitxItem* fruit = make("prefab/itemFruit")) fruit->SetIndex(index);
    }
    for (int i = 0; i < kBombCount; ++i) {
        int index = engine::Random::Range(1, kBombPictures + 1);
        if (FruitxItem* bomb = make("prefab/itemBomb")) bomb->SetBombIndex(index);
    }
}

GameObject* DragAlphabetGame::GetLetterObj(GameObject* item, const LetterPtr& letter) {
    GameObject* tile = engine::Resources::Instantiate("alphabet", item);
    if (!tile) return nullptr;
    tile->transform()->SetLocalScale({1, 1, 1});
    tile->transform()->SetLocalPosition({0, 0, 0});
    if (auto* alphabet = tile->GetComponent<Alphabet>()) alphabet->SetLetter(letter, true);
    if (auto* img = tile->GetComponent<engine::Image>()) img->raycastTarget = false;
    return tile;
}

void DragAlphabetGame::SetItem() {
    if (SoundManager* sound = Sound()) sound->PlayBg(engine::Random::Range(11, 13));

    petName = DataManager::Instance ? DataManager::Instance->MainData.PetName.DataString() : "";
    if (!petName.empty()) {
        if (!GameDefine::PetTypeFromName(petName)) {
            LogLine("the chosen pet \"" + petName + "\" is not a pet kind; playing without a pet");
        } else if (!PetManeger::Instance) {
            LogLine("no pet catalogue; playing without a pet");
        } else if (GameObject* pet = PetManeger::Instance->GetPet(petName)) {
            if (GameObject* eater = targetObj.get()) eater->SetActive(false);
            pet->SetParent(gameObject(), false);
            pet->transform()->SetLocalPosition({0, -500, 0});
            pet->transform()->SetLocalScale({1, 1, 1});
            // The pet walks about the board; touches on it belong to the board.
            PassTouchesThrough(pet);
            _pet = pet;
            // The pet's drop rectangle goes where the pet goes, as it stands to it now.
            if (GameObject* spot = targetObj2.get()) {
                _petSpotOffset =
                    spot->transform()->anchoredPosition() - pet->transform()->anchoredPosition();
            }
            for (auto& tongue : tongueObj) {
                if (GameObject* t = tongue.get()) t->SetActive(false);
            }
        }
    }

    LetterPtr letter = LetterWrite::Instance ? LetterWrite::Instance->GetLearnLetter() : nullptr;
    if (!letter) {
        LogLine("no lesson letter; the items stay blank");
    } else if (letter->letterType != GameDefine::LetterType::声母) {
        for (size_t i = 0; i < itemObj.size(); ++i) {
            GameObject* tile = GetLetterObj(itemObj[i].get(), letter);
            if (!tile) continue;
            auto* alphabet = tile->GetComponent<Alphabet>();
            if (!alphabet) continue;
            if (i >= 1) alphabet->SetPitch(static_cast<int>(i % 5));
            alphabet->SetColor(engine::Color::White());
            LayOutItem(itemObj[i].get(), tile);
        }
    } else {
        WordPtr word =
            AlphabetManeger::Instance ? AlphabetManeger::Instance->GetLearnWord() : nullptr;
        if (!word) LogLine("no lesson word for initial " + letter->letter + "; showing the letter");
        for (size_t i = 0; i < itemObj.size(); ++i) {
            GameObject* item = itemObj[i].get();
            if (i < 2 && word) {
                WordCell* cell = AlphabetManeger::Instance->GetWordPinyin(word, item, true);
                if (!cell) continue;
                if (auto* img = cell->GetComponent<engine::Image>()) img->raycastTarget = false;
                cell->SetColor(engine::Color::White());
                LayOutItem(item, cell->gameObject());
                continue;
            }
            GameObject* tile = GetLetterObj(item, letter);
            if (!tile) continue;
            if (auto* alphabet = tile->GetComponent<Alphabet>()) {
                alphabet->SetColor(engine::Color::White());
            }
            LayOutItem(item, tile);
        }
    }
    RandomAllPos();
}

void DragAlphabetGame::RandomAllPos() {
    for (auto& item : itemObj) {
        if (GameObject* go = item.get()) RandomItemPos(go);
    }
}

// ---- cells --------------------------------------------------------------------------------

Vector2 DragAlphabetGame::CellPosition(int32_t cell) const {
    return {_itemStartPos.x + _itemGapPos.x * static_cast<float>(cell % _col),
            _itemStartPos.y + _itemGapPos.y * static_cast<float>(cell / _col)};
}

int32_t DragAlphabetGame::FreeIndex() const {
    std::vector<int32_t> free;
    for (int32_t i = 0; i < _row * _col; ++i) {
        if (!_itemPosDic.count(i)) free.push_back(i);
    }
    if (free.empty()) return -1;
    return free[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(free.size())))];
}

void DragAlphabetGame::RandomItemPos(GameObject* item) {
    if (!item) return;
    std::optional<int32_t> old;
    for (const auto& [cell, holder] : _itemPosDic) {
        if (holder.get() == item) {
            old = cell;
            break;
        }
    }
    int32_t cell = FreeIndex();
    if (cell < 0) {
        LogLine("no free cell for an item; it stays where it is");
        return;
    }
    item->transform()->SetAnchoredPosition(CellPosition(cell));
    if (old) _itemPosDic.erase(*old);
    _itemPosDic[cell] = engine::Ref<GameObject>(item);
    SortDrawOrder();
}

void DragAlphabetGame::SortDrawOrder() {
    // Lower rows are drawn over higher ones, so that the top of an item (its tone mark) is
    // never hidden by the item above it.
    std::vector<GameObject*> order;
    for (const auto& [cell, holder] : _itemPosDic) {
        if (GameObject* go = holder.get(); go && go->parent() == gameObject()) order.push_back(go);
    }
    std::stable_sort(order.begin(), order.end(), [](GameObject* a, GameObject* b) {
        return a->transform()->anchoredPosition().y > b->transform()->anchoredPosition().y;
    });
    for (GameObject* go : order) go->transform()->SetAsLastSibling();
}

// ---- the pointer --------------------------------------------------------------------------

bool DragAlphabetGame::PointerInBoard(Vector2& out) const {
    GameObject* parent = gameObject()->parent();
    if (!parent || !parent->GetComponentInParent<engine::Canvas>()) return false;
    Vector2 canvas = engine::Screen::ScreenToCanvas(engine::Input::pointerPosition());
    Vector2 local;
    if (!transform()->WorldToLocal(canvas, local)) return false;
    out = local - transform()->rect().center();
    return true;
}

Vector2 DragAlphabetGame::WorldToBoard(Vector3 world) const {
    Vector2 local;
    if (!transform()->WorldToLocal(world.xy(), local)) return {};
    return local - transform()->rect().center();
}

bool DragAlphabetGame::StrictlyInside(GameObject* go, Vector2 p) const {
    if (!go) return false;
    Vector2 c = go->transform()->anchoredPosition();
    Vector2 half = go->transform()->size() * 0.5f;
    return p.x > c.x - half.x && p.x < c.x + half.x && p.y > c.y - half.y && p.y < c.y + half.y;
}

GameObject* DragAlphabetGame::ItemAt(Vector2 point) const {
    GameObject* found = nullptr;
    for (const auto& item : itemObj) {
        if (StrictlyInside(item.get(), point)) found = item.get();
    }
    return found;
}

bool DragAlphabetGame::HitsTarget(Vector2 point) {
    if (StrictlyInside(targetObj.get(), point)) return true;
    if (!_pet) return false;
    FollowPet();
    return StrictlyInside(targetObj2.get(), point);
}

void DragAlphabetGame::FollowPet() {
    GameObject* pet = _pet.get();
    GameObject* spot = targetObj2.get();
    if (!pet || !spot) return;
    spot->transform()->SetAnchoredPosition(pet->transform()->anchoredPosition() + _petSpotOffset);
}

bool DragAlphabetGame::OnBoard(GameObject* item) const {
    return item &&
           std::any_of(itemObj.begin(), itemObj.end(),
                       [item](const engine::Ref<GameObject>& r) { return r.get() == item; });
}

void DragAlphabetGame::PointDown() {
    _bcanDrag = false;
    Vector2 point;
    if (PointerInBoard(point)) _dragObj = ItemAt(point);
    GameObject* held = _dragObj.get();
    if (!held) return;
    _originPos = held->transform()->anchoredPosition();
    held->transform()->SetAsLastSibling();  // drawn above the others while it is held
    if (auto* tile = FirstInChildren<Alphabet>(held)) {
        tile->PlaySound();
    } else if (auto* cell = FirstInChildren<WordCell>(held)) {
        cell->PlaySound();
    }
    _bcanDrag = true;
}

void DragAlphabetGame::PointClick() {
    if (_bDraging) return;
    Vector2 point;
    if (!PointerInBoard(point)) return;
    if (!_pet) {
        StartCoroutine(StickTongue(point));
    } else {
        PetRandomMove(point);
    }
}

void DragAlphabetGame::BeginDrag() {
    _bDraging = true;
}

void DragAlphabetGame::Drag() {
    if (!_bcanDrag) return;
    GameObject* held = _dragObj.get();
    Vector2 point;
    if (!held || !PointerInBoard(point)) return;
    held->transform()->SetAnchoredPosition(point);
}

void DragAlphabetGame::DragEnd() {
    Vector2 point;
    if (_bcanDrag && PointerInBoard(point)) {
        if (HitsTarget(point)) {
            if (_dragObj) GetLetter();
        } else if (_dragObj) {
            StartCoroutine(MoveToOriginPos());
        }
    }
    _dragObj.reset();
    _bcanDrag = false;
    _bDraging = false;
}

// ---- sending back -------------------------------------------------------------------------

engine::Routine DragAlphabetGame::MoveToOriginPos() {
    engine::Ref<GameObject> item = _dragObj;
    if (!item) co_return;
    const Vector2 from = item->transform()->anchoredPosition();
    // The spot it was picked up from, kept in case another item is pressed on the way back.
    const Vector2 to = _originPos;
    float t = 0;
    while (t < 1) {
        t += kSlideSpeed * engine::Time::deltaTime();
        float k = std::min(t, 1.0f);
        if (!item) co_return;
        item->transform()->SetAnchoredPosition(from + (to - from) * k);
        if (t < 1) co_await engine::NextFrame();
    }
    co_await engine::WaitForSeconds(kHopDelay);
    // An item fetched meanwhile is gone from the board and keeps no cell.
    if (item && OnBoard(item.get()) && item.get() != _dragObj.get()) RandomItemPos(item.get());
}

// ---- the tongue ---------------------------------------------------------------------------

engine::Routine DragAlphabetGame::StickTongue(Vector2 point) {
    engine::Ref<GameObject> tongue = tongueObj[static_cast<size_t>(engine::Random::Range(0, 2))];
    if (!tongue) co_return;
    engine::Transform* tt = tongue->transform();
    Vector2 base = WorldToBoard(tt->position());
    float dis = (point - base).Length();
    float a = Angle(base, point);
    tt->SetLocalEulerAngles({0, 0, a});
    const Vector2 size = tt->sizeDelta();
    const float speed = TongueSpeed(dis);
    // The tip shows only while the tongue is out.
    GameObject* tip = tongue->childCount() > 0 ? tongue->child(0) : nullptr;
    if (tip) tip->SetActive(true);
    auto setWidth = [&](float t) {
        if (tongue) tongue->transform()->SetSizeDelta({dis * std::clamp(t, 0.0f, 1.0f), size.y});
    };

    // Out: a step of growth every frame, the first one at once.
    float t = 0;
    while (true) {
        t += speed * engine::Time::deltaTime();
        setWidth(t);
        if (t >= 1) break;
        co_await engine::NextFrame();
        if (!tongue) co_return;
    }
    engine::Ref<GameObject> fetched = _dragObj;
    if (fetched && tip) {
        fetched->SetParent(tip, true);
        fetched->transform()->SetLocalEulerAngles({0, 0, -a});  // it rides upright
    }
    // Back in.
    while (true) {
        co_await engine::NextFrame();
        if (!tongue) co_return;
        t -= speed * engine::Time::deltaTime();
        setWidth(t);
        if (t <= 0) break;
    }
    if (tongue->childCount() > 0 && tongue->transform()->sizeDelta().x <= 0) {
        tongue->child(0)->SetActive(false);
    }
    GameObject* item = fetched.get();
    if (!item) co_return;
    if (item->parent() != gameObject()) {
        item->SetParent(gameObject(), true);
        item->transform()->SetLocalEulerAngles({0, 0, 0});
    }
    if (OnBoard(item)) EatItem(item);
}

// ---- the pet ------------------------------------------------------------------------------

void DragAlphabetGame::PetRandomMove(Vector2 point) {
    GameObject* pet = _pet.get();
    if (!pet) return;
    if (PetManeger::Instance) PetManeger::Instance->PlayAudio(pet);
    if (_petTween && _petTween->active()) _petTween->Kill();
    Vector3 from = pet->transform()->localPosition();
    float a = Angle(from.xy(), point);
    if (auto* fb = pet->GetComponent<FollowBody>()) fb->SetRotat(90 - a);
    if (PetManeger::Instance) PetManeger::Instance->AnimatPlay(pet, kWalkState);
    float d = (point - from.xy()).Length();
    engine::Ref<DragAlphabetGame> self(this);
    _petTween = engine::Tweens::LocalMove(pet->transform(), {point.x, point.y, 0}, d / kPetSpeed);
    _petTween->SetEase(engine::Ease::Linear)->OnComplete([self] {
        if (DragAlphabetGame* game = self.get()) game->PetMoveEnd();
    });
}

void DragAlphabetGame::PetMoveEnd() {
    if (GameObject* pet = _pet.get(); pet && PetManeger::Instance) {
        PetManeger::Instance->AnimatPlay(pet, kSnapState);
    }
    if (_dragObj) GetLetter();
}

// ---- eating and rewards -------------------------------------------------------------------

void DragAlphabetGame::GetLetter() {
    EatItem(_dragObj.get());
}

void DragAlphabetGame::EatItem(GameObject* item) {
    if (!item || !OnBoard(item)) return;
    item->SetActive(false);
    std::erase_if(itemObj, [item](const engine::Ref<GameObject>& r) { return r.get() == item; });
    GetStarTip(item);
    if (_dragObj.get() == item) _dragObj.reset();
}

void DragAlphabetGame::GetStarTip(GameObject* item) {
    if (SoundManager* sound = Sound()) sound->PlayAudio("game/Gold");
    GameObject* star = engine::Resources::Instantiate("prefab/starTip", gameObject());
    // The star is the child's at once, so that leaving or quitting while it flies keeps it;
    // the counter counts it in when it lands.
    StarInFlight* flight = star ? star->AddComponent<StarInFlight>() : nullptr;
    if (DataManager* store = DataManager::Instance.get()) {
        store->MainData.StarNum.ChangeValue(1);
        store->RequestSave();
    }
    Vector2 from = WorldToBoard(item->transform()->position());
    Vector2 to = starPos ? WorldToBoard(starPos->transform()->position()) : from;
    engine::Ref<DragAlphabetGame> self(this);
    engine::Ref<GameObject> starRef(star);
    engine::Ref<StarInFlight> flightRef(flight);
    ++_starsFlying;
    auto landed = [self, starRef, flightRef] {
        if (StarInFlight* landing = flightRef.get()) landing->Land();
        if (GameObject* s = starRef.get()) GameObject::Destroy(s);
        DragAlphabetGame* game = self.get();
        if (!game) return;
        --game->_starsFlying;
        // The end comes with the last star, once, however close together the last items went.
        if (!game->itemObj.empty() || game->_starsFlying > 0 || game->_endShown) return;
        game->_endShown = true;
        if (SoundManager* sound = Sound()) sound->PlayAudio("game/Win01");
        game->StartCoroutine(game->ShowEndTip());
    };
    if (!star) {
        // Without the star picture the reward still lands, a flight later.
        Invoke(kStarFlight, landed);
        return;
    }
    star->transform()->SetLocalPosition({from.x, from.y, 0});
    star->transform()->SetLocalScale({1, 1, 1});
    engine::Tweens::LocalMoveX(star->transform(), to.x, kStarFlight);
    engine::Tweens::LocalMoveY(star->transform(), to.y, kStarFlight)
        ->SetEase(engine::Ease::OutCubic)
        ->OnComplete(landed);
}

engine::Routine DragAlphabetGame::ShowEndTip() {
    co_await engine::WaitForSeconds(kEndDelay);
    if (GameObject* panel = endTipObj.get()) panel->SetActive(true);
}

// ---- the end panel ------------------------------------------------------------------------

void DragAlphabetGame::ToLearnNextLetter() {
    if (SoundManager* sound = Sound()) sound->PlayClick();
    if (GameSceneManager::Instance) {
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::Alphabet);
    }
}

void DragAlphabetGame::BackToHall() {
    if (SoundManager* sound = Sound()) sound->PlayClick();
    if (GameSceneManager::Instance)
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
}
