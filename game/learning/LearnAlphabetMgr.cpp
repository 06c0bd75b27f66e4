// The letter chart's controller: building and colouring the grids, touches, the exam hint.
#include "game/learning/LearnAlphabetMgr.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/GameSceneManager.h"
#include "game/core/ScreenHelpers.h"
#include "game/core/SoundManager.h"
#include "game/core/ToolManager.h"
#include "game/learning/ChartLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/LetterWrite.h"

using engine::GameObject;
using GameDefine::LetterType;
using GameDefine::SceneType;

namespace {

using screen::Click;

// Cell colour in place of a missing background picture: dark enough for the yellow letter.
constexpr engine::Color kPlainCell = engine::Color(0.27f, 0.38f, 0.56f, 1);

// Puts the chart's name before the line, so that a maintainer can pick these out of a log shared
// with other scenes.
void LogLine(const std::string& line) {
    engine::Log::Info("letter chart: " + line);
}

// Without a router the scene stays as it is and only a log line tells of it, so callers need no
// check of their own.
void ChangeTo(SceneType scene) {
    if (GameSceneManager::Instance) {
        GameSceneManager::Instance->ChengeScene(scene);
    } else {
        LogLine("no scene router to open " + std::string(GameDefine::ToName(scene)));
    }
}

// A stored text made safe for one log line.
std::string OneLine(std::string text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xE5 would be negative there,
    // pass the "< 0x20" test and be replaced. As unsigned it stays, and only control characters,
    // line breaks among them, become '?'.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return text;
}

}  // namespace

// Whole-number division, then a clamp: counts 1 to 4 give 0, 5 gives 1, 24 gives 4, 25 gives 5,
// and 40 would give 8 but is held at 5.
int LearnAlphabetMgr::LineBgIndex(int times) {
    return std::clamp(times / kTimesPerBackground, 0, kLastBackground);
}

void LearnAlphabetMgr::Start() {
    // The listeners below hold this reference, not a bare this, and ask it again on each call; a
    // click that comes after the chart is gone then does nothing.
    engine::Ref<LearnAlphabetMgr> self(this);
    if (engine::Button* back = BackBtn ? BackBtn->GetComponent<engine::Button>() : nullptr) {
        back->AddListener([self] {
            if (LearnAlphabetMgr* chart = self.get()) chart->ClickBack();
        });
    } else {
        LogLine("no back button to bind");
    }
    if (engine::Button* exam = ExamBtn ? ExamBtn->GetComponent<engine::Button>() : nullptr) {
        exam->AddListener([self] {
            if (LearnAlphabetMgr* chart = self.get()) chart->ClickExam();
        });
    }
    if (SoundManager::Instance) {
        // The upper bound is left out of the draw, hence the + 1: Range(7, 10) gives 7, 8 or 9.
        SoundManager::Instance->PlayBg(engine::Random::Range(kFirstMusic, kLastMusic + 1));
    }
    if (AlphabetGrid.size() < GameDefine::kLetterTypeCount) {
        LogLine("the layout has " + std::to_string(AlphabetGrid.size()) +
                " grids; the letter types without one are not shown");
    }
    // Runs over the letter types, not over the grids given, so a short layout still fills the
    // grids it has; FillGrid passes over an index beyond the list.
    for (int i = 0; i < GameDefine::kLetterTypeCount; ++i) FillGrid(i);
}

// Writes the heading into child 0, then puts one tile into each cell of child 1 in the order of
// the catalogue's map, and has SetLetterColor dress each tile. A missing grid, label or catalogue
// costs only its own part.
void LearnAlphabetMgr::FillGrid(int index) {
    auto type = static_cast<LetterType>(index);
    const std::string name(GameDefine::ToName(type));
    // An index past the list is treated like an empty reference. Both end in the quiet return
    // below, since Start has already logged a layout that is too short.
    GameObject* grid = index < static_cast<int>(AlphabetGrid.size())
                           ? AlphabetGrid[static_cast<size_t>(index)].get()
                           : nullptr;
    if (!grid || grid->childCount() < 2) {
        if (grid) LogLine("grid " + name + " lacks its label or its cells");
        return;
    }
    if (auto* label = grid->child(0)->GetComponent<engine::Text>()) {
        label->text = name;
    } else {
        LogLine("grid " + name + " has no label");
    }
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    const AlphabetManeger::LetterMap* letters = catalogue ? catalogue->GetLetterDic(type) : nullptr;
    if (!letters) {
        LogLine("no catalogue to show " + name);
        return;
    }
    GameObject* cells = grid->child(1);
    int k = 0;
    for (const auto& [id, letter] : *letters) {
        if (k >= cells->childCount()) {
            LogLine("grid " + name + " has " + std::to_string(cells->childCount()) + " cells for " +
                    std::to_string(letters->size()) + " letters; the rest are not shown");
            break;
        }
        // k moves on before the tile is made, so a letter whose tile fails leaves its own cell
        // empty and the letters after it keep their places.
        GameObject* cell = cells->child(k++);
        Alphabet* tile = catalogue->GetAlphabet(cell, letter, false, kTileScale, nullptr);
        if (!tile) continue;  // the factory has logged why
        // The cell's own image is the background: the tile's panel stays out of sight, and
        // keeps catching touches.
        if (auto* panel = tile->GetComponent<engine::Image>())
            panel->color = engine::Color::Clear();
        SetLetterColor(tile->gameObject(), letter);
    }
}

// Logs a short list of backgrounds once per chart, though it is asked for every learned letter.
// With three sprites given, index 5 yields sprite 2; with none it returns null and the caller
// paints a plain colour.
engine::SpritePtr LearnAlphabetMgr::Background(int index) {
    if (lineBg.size() <= static_cast<size_t>(kLastBackground) && !_reportedBackgrounds) {
        _reportedBackgrounds = true;
        LogLine("the layout gives " + std::to_string(lineBg.size()) +
                " cell backgrounds for 6 levels; the last one given stands in");
    }
    if (lineBg.empty()) return nullptr;
    return lineBg[std::min(static_cast<size_t>(index), lineBg.size() - 1)];
}

// Sorts the letter by JudgeLetterTime: above zero it is learned, zero is the open letter, below
// zero it is locked. The tile must already hang in its cell, because the background image is found
// through the tile's parent.
void LearnAlphabetMgr::SetLetterColor(GameObject* tileObj, const LetterPtr& letter) {
    auto* tile = tileObj->GetComponent<Alphabet>();
    GameObject* cell = tileObj->parent();
    engine::Image* bg = cell ? cell->GetComponent<engine::Image>() : nullptr;
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    if (!tile || !letter || !catalogue) return;
    engine::Ref<LearnAlphabetMgr> self(this);
    // Wraps a member function as a tile callback that looks the chart up at call time, so the
    // branches below can name their handler without repeating the check for a chart that is gone.
    auto call = [self](void (LearnAlphabetMgr::*handler)(const LetterPtr&, int)) {
        return [self, handler](const LetterPtr& l, int pitch) {
            if (LearnAlphabetMgr* chart = self.get()) (chart->*handler)(l, pitch);
        };
    };
    // White leaves the picture's own colours untinted; without a picture the cell is filled with
    // kPlainCell instead.
    auto lit = [&](int index) {
        if (!bg) return;
        bg->sprite = Background(index);
        bg->color = bg->sprite ? engine::Color::White() : kPlainCell;
    };

    int times = catalogue->JudgeLetterTime(*letter);
    if (times > 0) {
        tile->SetColor(LetterColor);
        lit(LineBgIndex(times));
        tile->SetCall(call(&LearnAlphabetMgr::ClickAlphabe));
        tile->CanClick(true);
    } else if (times == 0) {
        if (cell) {
            if (GameObject* marker = engine::Resources::Instantiate(kMarkerTemplate, cell)) {
                marker->SetSiblingIndex(0);  // drawn behind the tile
                marker->transform()->SetLocalPosition({kMarkerPos.x, kMarkerPos.y, 0});
                marker->transform()->SetLocalScale({1, 1, 1});
            }
        }
        // These two callbacks belong together: the first raises the cover when the touch begins,
        // the second runs after the letter's sound and sees to it that the cover comes down.
        // Setting only the first would leave the chart covered for good.
        if (catalogue->NeedToExam(*letter)) {
            tile->SetBeginClickCall(call(&LearnAlphabetMgr::BeginClickLetter));
            tile->SetCall(call(&LearnAlphabetMgr::TipToExam));
        } else {
            tile->SetCall(call(&LearnAlphabetMgr::ClickAlphabe));
        }
        tile->SetColor(openLetterColor);
        if (bg) {
            // A white card, unlike the pictures of the learned letters around it.
            bg->sprite = nullptr;
            bg->color = engine::Color::White();
        }
        tile->CanClick(true);
    } else {
        tile->SetColor(lockLetterColor);
        // Only the tint changes here; whatever sprite the cell already has stays.
        if (bg) bg->color = lockBgColor;
        tile->CanClick(false);
        // Not yet: a touch on a locked letter gives the refusal click and a small shake.
        if (auto* button = tileObj->GetComponent<engine::Button>()) {
            engine::Ref<GameObject> tileRef(tileObj);
            button->AddListener([self, tileRef] {
                LearnAlphabetMgr* chart = self.get();
                GameObject* locked = tileRef.get();
                if (chart && locked) chart->RefuseLocked(locked);
            });
        }
    }
}

// A tile stays in _shaking from the first touch until Shake ends. A second shake begun midway
// would take the shifted place for the resting one and leave the tile off its spot.
void LearnAlphabetMgr::RefuseLocked(GameObject* tileObj) {
    if (std::any_of(_shaking.begin(), _shaking.end(),
                    [tileObj](const engine::Ref<GameObject>& r) { return r.get() == tileObj; })) {
        return;  // one "not yet" at a time
    }
    if (SoundManager::Instance) SoundManager::Instance->PlayAudio(kRefuseSound);
    _shaking.emplace_back(tileObj);
    StartCoroutine(Shake(engine::Ref<GameObject>(tileObj)));
}

// The reference comes in by value, so the coroutine keeps its own copy across the waits. It is
// tested again after each frame because the tile may go while it shakes.
engine::Routine LearnAlphabetMgr::Shake(engine::Ref<GameObject> tileObj) {
    const engine::Vector3 rest = tileObj->transform()->localPosition();
    float t = 0;
    while (t < chart::kShakeSeconds && tileObj) {
        // k runs from 0 to 1 over the shake; the sine makes three full swings and (1 - k) shrinks
        // them. The first peak is at k = 1/12, where the sine is 1 and x = 12 * 11/12 = 11 units.
        float k = t / chart::kShakeSeconds;
        float x = chart::kShakeWidth * (1 - k) *
                  std::sin(k * static_cast<float>(chart::kShakeTimes) * 6.2831853f);
        tileObj->transform()->SetLocalPosition({rest.x + x, rest.y, rest.z});
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
    }
    // The loop ends on whatever frame passes the time limit, not at exactly k = 1, so the resting
    // place is set outright.
    if (tileObj) tileObj->transform()->SetLocalPosition(rest);
    // Frees this tile for its next refusal and clears out entries whose tiles are gone.
    std::erase_if(_shaking,
                  [&](const engine::Ref<GameObject>& r) { return !r || r.get() == tileObj.get(); });
}

// The letter has to be stored before the scene changes, since the lesson fetches it from
// LetterWrite in its Start.
void LearnAlphabetMgr::ClickAlphabe(const LetterPtr& letter, int /*pitch*/) {
    SetMaskClick(false);
    Click();
    if (LetterWrite::Instance) {
        LetterWrite::Instance->SetLearnLetter(letter);
    } else {
        LogLine("no writing service to keep the chosen letter");
    }
    ChangeTo(SceneType::learn);
}

void LearnAlphabetMgr::BeginClickLetter(const LetterPtr& /*letter*/, int /*pitch*/) {
    SetMaskClick(true);
}

void LearnAlphabetMgr::SetMaskClick(bool mask) {
    if (MaskObj) MaskObj->SetActive(mask);
}

void LearnAlphabetMgr::TipToExam(const LetterPtr& /*letter*/, int /*pitch*/) {
    engine::Log::Info(kToExamLine);
    std::vector<std::string> keys;
    if (DataManager::Instance)
        keys = DataManager::Instance->MainData.AlphabetLearnType.StringList();
    // The type finished last: the last key that names a type. Keys of stored progress that
    // name none are read past, as the progress rules read past them.
    std::optional<LetterType> last;
    // Walks from the newest key backwards and stops at the first that names a type. If the last
    // key is unknown, it is logged and the one before it decides.
    for (auto it = keys.rbegin(); it != keys.rend() && !last; ++it) {
        last = GameDefine::LetterTypeFromName(*it);
        if (!last) LogLine("finished type \"" + OneLine(*it) + "\" is not a letter type; skipped");
    }
    if (!last) {
        // Nothing to say: the cover must not stay up.
        SetMaskClick(false);
        return;
    }
    // The type's value picks the first sound: value 0 gives "2/028", value 5 gives "2/033", just
    // before the two fixed sounds. The list is shared, so that the callbacks of the later steps
    // still have it after this method returns.
    int t = static_cast<int>(*last);
    auto names = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{
        "2/0" + std::to_string(t + kFirstHintNumber), kHintTakeExam, kHintThenLearn});
    PlayHint(std::move(names), 0);
}

// Advances by calling itself from the end of each sound: i = 0, 1, 2 play the three names, and i =
// 3 ends the hint and shows the way to the exam.
void LearnAlphabetMgr::PlayHint(std::shared_ptr<const std::vector<std::string>> names, size_t i) {
    if (i >= names->size()) {
        // The player goes back to the sound service: leaving the chart later must not stop
        // whatever it plays next.
        _audioTipExam.reset();
        _audioTipClip.clear();
        SetMaskClick(false);
        if (ExamBtn) ExamBtn->SetActive(true);
        return;
    }
    engine::Ref<LearnAlphabetMgr> self(this);
    engine::AudioSource* player = ToolManager::PlayListAudio({(*names)[i]}, 0, [self, names, i] {
        if (LearnAlphabetMgr* chart = self.get()) chart->PlayHint(names, i + 1);
    });
    // Without a sound service the list player has already moved on.
    if (player) {
        _audioTipExam = player;
        // Kept beside the player so that OnDestroy can tell the hint's sound from another one on
        // the same player.
        _audioTipClip = (*names)[i];
    }
}

void LearnAlphabetMgr::ClickBack() {
    Click();
    ChangeTo(SceneType::hall);
}

void LearnAlphabetMgr::ClickExam() {
    Click();
    ChangeTo(SceneType::exam);
}

void LearnAlphabetMgr::OnDestroy() {
    // Only the hint's own sound: the pooled player may be playing another by now.
    if (engine::AudioSource* player = _audioTipExam.get()) {
        if (player->isPlaying() && player->clip && player->clip->name == _audioTipClip)
            player->Stop();
    }
    _audioTipExam.reset();
}
