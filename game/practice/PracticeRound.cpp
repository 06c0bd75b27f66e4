// The practice round: choosing, asking, filing and rewarding five questions.
#include "game/practice/PracticeRound.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "game/content/AlphabetManeger.h"
#include "game/content/GameDefine.h"
#include "game/core/GameSceneManager.h"
#include "game/core/SoundManager.h"
#include "game/core/StarEnent.h"
#include "game/practice/BuiltInKinds.h"
#include "game/save/DataManager.h"
#include "game/save/PracticeStore.h"

namespace practice {

using engine::GameObject;

// Runs a round of practice from choosing questions to rewarding them. BeginRound loads the book
// and gathers the candidate items; NextQuestion picks one, shows it and speaks its prompt;
// Answered records the outcome, speaks the reply and, after a delay, moves on until Finish. Clips
// and delays come back through callbacks that may arrive late, so they carry a speech or question
// number and are dropped once that number is out of date.
std::string PracticeRound::nextKind;

namespace {

constexpr const char* kStarTipTemplate = "prefab/starTip";
constexpr const char* kAgainClip = "practice/again";  // 再听一次
constexpr const char* kDoneClip = "practice/done";
constexpr const char* kLockedClip = "practice/locked";  // 先去学拼音吧

void Bind(const engine::Ref<GameObject>& go, std::function<void()> call) {
    engine::Button* b = go ? go->GetComponent<engine::Button>() : nullptr;
    if (b) b->AddListener(std::move(call));
}

void DestroyChildren(GameObject* parent) {
    if (!parent) return;
    // Runs backwards so that the indices still to be visited stay valid if Destroy detaches the
    // child at once.
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        GameObject* c = parent->child(i);
        // Keeps a lookup by the old name from matching a child on its way out when the next
        // question builds one of the same name.
        c->SetName(c->name() + " (gone)");
        GameObject::Destroy(c);
    }
}

// Gives {0, 0} when either object is null.
engine::Vector2 LocalTo(GameObject* root, GameObject* go) {
    engine::Vector2 local{0, 0};
    if (root && go) root->transform()->WorldToLocal(go->transform()->position().xy(), local);
    return local;
}

}  // namespace

void PracticeRound::Start() {
    // The handlers hold this reference rather than a raw pointer, so a touch that arrives after
    // the component is gone does nothing.
    engine::Ref<PracticeRound> self(this);
    auto bind = [&](const engine::Ref<GameObject>& go, void (PracticeRound::*handler)()) {
        Bind(go, [self, handler] {
            if (PracticeRound* r = self.get()) (r->*handler)();
        });
    };
    bind(ListenBtn, &PracticeRound::Listen);
    bind(BackBtn, &PracticeRound::Back);
    bind(AgainBtn, &PracticeRound::Again);
    for (int i = 0; i < kOptionSlots; ++i) {
        Bind(options[i], [self, i] {
            if (PracticeRound* r = self.get()) r->TouchOption(i);
        });
    }
    RegisterBuiltInKinds();
    // Null for now, because loading the confusables needs the letters that this context brings;
    // the pointer is filled in below, before BeginRound uses the context.
    _ctx = MakeContext(nullptr);
    std::vector<LetterPtr> all;
    for (const auto& [id, l] : _ctx.letters) all.push_back(l);
    // A fault is only logged: Parse then leaves _confusables as it was, and the round goes on
    // without the file's pairs.
    if (auto fault = Confusables::Load(all, _confusables)) engine::Log::Info(*fault);
    _ctx.confusables = &_confusables;
    BeginRound();
}

void PracticeRound::OnDestroy() {
    // Puts the running speech out of date, so its chain of clips goes no further.
    ++_speech;
}

GameObject* PracticeRound::OptionSlot(int i) {
    return i >= 0 && i < kOptionSlots ? options[i].get() : nullptr;
}

// Centres the row on optionsCentre.x unless its right end would pass optionsRight. Say the gap is
// 20, the centre 310 and the limit 900: three slots of 280 take 880 and end at 750, so their
// centres are 10, 310 and 610. Four slots of 400 take 1660, so the row's centre moves to 900 - 830
// = 70.
void PracticeRound::ArrangeOptions(int count, float width) {
    count = std::clamp(count, 0, static_cast<int>(kOptionSlots));
    const float step = width + optionGap;
    const float total = count * width + (count - 1) * optionGap;
    const float centre = std::min(optionsCentre.x, optionsRight - total / 2);
    float x = centre - (count - 1) * step / 2;
    for (int i = 0; i < count; ++i) {
        if (GameObject* slot = options[i].get()) {
            slot->transform()->SetLocalPosition({x, optionsCentre.y, 0});
            engine::Vector2 size = slot->transform()->sizeDelta();
            slot->transform()->SetSizeDelta({width, size.y});
        }
        x += step;
    }
}

std::string PracticeRound::kindName() const {
    // _kind is an index into Kinds() and is tested against its size as well as for the time before
    // the first question.
    if (!_question || _kind < 0 || _kind >= static_cast<int>(Kinds().size())) return {};
    return std::string(Kinds()[_kind]->name());
}

bool PracticeRound::PayStar() {
    if (!_book.TakeStar(Today())) return false;
    // Tells Answered that this question's star is already given, so a question that calls PayStar
    // itself is not paid again for the right answer.
    _paid = true;
    if (DataManager* dm = DataManager::Instance.get()) dm->MainData.StarNum.ChangeValue(1);
    FlyStar();
    SaveBook(_book);
    return true;
}

bool PracticeRound::starsLeftToday() const {
    return _book.starsToday(Today()) < kDailyStars;
}

// ---- the round ----------------------------------------------------------------------------

void PracticeRound::BeginRound() {
    _book = LoadBook();
    if (DataManager* dm = DataManager::Instance.get()) {
        // Comes before the first PickNext, which reads this book, so that misses from the exam
        // reports can bear on the choice.
        if (_book.CountExamMisses(dm->MainData.ReportList, Today()) > 0) SaveBook(_book);
    }
    _candidates.clear();
    const auto& kinds = Kinds();
    for (size_t k = 0; k < kinds.size(); ++k) {
        if (shortRound && kinds[k]->lengthy()) continue;
        for (const ItemKey& item : kinds[k]->Items(_ctx)) {
            // The kind is kept as its index in Kinds(), which NextQuestion uses to call Make, so
            // that list must keep its order during a round.
            _candidates.push_back({item, static_cast<int>(k)});
        }
    }
    // _lastKind is not reset with these, so PickNext still knows the last kind asked when a new
    // round begins.
    _used.clear();
    _asked = 0;
    _finished = false;
    if (GameObject* ear = ListenBtn.get()) ear->SetActive(true);
    if (GameObject* again = AgainBtn.get()) again->SetActive(false);
    if (_candidates.empty()) {
        // Nothing learned yet: the hall keeps the way closed, but say it here too.
        engine::Log::Info("practice: no letter is learned yet");
        Speak({kLockedClip});
        return;
    }
    NextQuestion();
}

void PracticeRound::NextQuestion() {
    // Comes before the count is tested, so the last question's options are gone when Finish
    // speaks.
    ClearQuestion();
    if (_asked >= kQuestions) {
        Finish();
        return;
    }
    int forced = -1;
    // A request for one question only: the name is cleared even when no kind bears it.
    if (!nextKind.empty()) {
        forced = KindIndex(nextKind);
        if (forced < 0) engine::Log::Info("practice: there is no kind \"" + nextKind + "\"");
        nextKind.clear();
    }
    const auto tieBreak = [](int n) { return engine::Random::Range(0, n); };
    const int64_t today = Today();
    // The limit ends the search when Make keeps returning null: six candidates allow at most seven
    // passes. A pass asks a question, drops the forced kind, empties _used, or marks an item whose
    // question could not be made.
    for (size_t tries = 0; tries <= _candidates.size(); ++tries) {
        int pick = PickNext(_book, _candidates, _used, today, forced, _lastKind, tieBreak);
        if (pick < 0 && forced >= 0) {
            engine::Log::Info("practice: no question of kind \"" +
                              std::string(Kinds()[forced]->name()) + "\" can be asked now");
            forced = -1;
            continue;
        }
        if (pick < 0 && !_used.empty()) {
            // Fewer items than questions: the round goes round them again.
            _used.clear();
            continue;
        }
        if (pick < 0) break;
        const Candidate c = _candidates[pick];
        // Marked before Make, so an item that gives no question is not offered again on the next
        // pass.
        _used.insert(c.item);
        std::unique_ptr<Question> q = Kinds()[c.kind]->Make(c.item, _ctx);
        if (!q) continue;
        _question = std::move(q);
        _kind = c.kind;
        _lastKind = c.kind;
        // The flags and the number are set before Show hands the question this host, so whatever
        // it reports counts for the new question and not the one before.
        _answered = false;
        _paid = false;
        ++_asked;
        const int id = ++_questionId;
        if (engine::Text* title = titleTxt.get())
            title->text = std::string(Kinds()[c.kind]->title());
        if (GameObject* row = dots.get()) {
            for (int i = 0; i < row->childCount(); ++i) {
                if (auto* img = row->child(i)->GetComponent<engine::Image>()) {
                    // The current question's dot is lit too: at the second question _asked is 2
                    // and dots 0 and 1 are lit.
                    img->color = i < _asked ? engine::Color::Bytes(250, 180, 60)
                                            : engine::Color::Bytes(220, 214, 200);
                }
            }
        }
        // Show must come before Speak. Without a SoundManager, Speak runs its callback at once,
        // and ChoiceQuestion's PromptHeard does nothing until Show has given it the host.
        _question->Show(*this);
        engine::Ref<PracticeRound> self(this);
        Speak(_question->Prompt(), [self, id] {
            PracticeRound* r = self.get();
            if (r && r->_question && r->_questionId == id) r->_question->PromptHeard();
        });
        return;
    }
    // The round ends here as it does after a full one, so onFinished still runs or the again
    // button still appears.
    engine::Log::Info("practice: no question could be made");
    Finish();
}

void PracticeRound::ClearQuestion() {
    _question.reset();
    // The slots are emptied and hidden but kept, because Start binds their touches only once.
    for (auto& slot : options) {
        if (GameObject* go = slot.get()) {
            DestroyChildren(go);
            go->SetActive(false);
        }
    }
    DestroyChildren(stage.get());
}

void PracticeRound::Finish() {
    _finished = true;
    if (GameObject* ear = ListenBtn.get()) ear->SetActive(false);
    if (engine::Text* title = titleTxt.get()) title->text = "真棒！";
    engine::Ref<PracticeRound> self(this);
    // If Back is pressed during this clip, the speech number changes and the callback is dropped,
    // so onFinished does not run.
    Speak({kDoneClip}, [self] {
        PracticeRound* r = self.get();
        if (!r) return;
        if (r->onFinished) {
            r->onFinished();
        } else if (GameObject* again = r->AgainBtn.get()) {
            again->SetActive(true);
        }
    });
}

void PracticeRound::Answered(const Outcome& outcome, std::vector<std::string> follow) {
    if (!_question || _answered) return;
    // Set before anything else, so a second report is ignored and Listen and TouchOption do
    // nothing until the next question.
    _answered = true;
    const int64_t today = Today();
    _book.Record(_question->item, outcome, today);
    if (outcome.right && !_paid) PayStar();
    // PayStar saves only when a star is given; this save also covers wrong answers and days whose
    // stars are used up.
    SaveBook(_book);
    std::vector<std::string> clips;
    if (outcome.right) {
        // The number has two digits, so 38 gives "2/038".
        clips.push_back("2/0" + std::to_string(engine::Random::Range(38, 40)));
    } else {
        clips.push_back(kAgainClip);
    }
    for (std::string& c : follow) clips.push_back(std::move(c));
    engine::Ref<PracticeRound> self(this);
    const int id = _questionId;
    Speak(clips, [self, id] {
        PracticeRound* r = self.get();
        if (r && r->_questionId == id) r->StartCoroutine(r->After(kNextDelay, id));
    });
}

engine::Routine PracticeRound::After(float seconds, int question) {
    co_await engine::WaitForSeconds(seconds);
    // Tested again because the wait leaves time for another question to begin or the round to end.
    if (_questionId == question && !_finished) NextQuestion();
}

// Only the show of the reward: PayStar has already taken the star from the book and raised the
// total. Without the template nothing flies and the star still counts.
void PracticeRound::FlyStar() {
    GameObject* root = gameObject();
    GameObject* star = engine::Resources::Instantiate(kStarTipTemplate, root);
    if (!star) return;
    StarInFlight* flight = star->AddComponent<StarInFlight>();
    GameObject* from = stage.get();
    // The star is a child of root, so both ends of its flight are turned into root's coordinates.
    engine::Vector2 a = LocalTo(root, from);
    engine::Vector2 b = LocalTo(root, starPos.get());
    star->transform()->SetLocalPosition({a.x, a.y, 0});
    engine::Tweens::LocalMoveX(star->transform(), b.x, kStarFlight);
    engine::Ref<StarInFlight> flightRef(flight);
    engine::Ref<GameObject> starRef(star);
    // X and Y are separate tweens of equal length, which lets Y have its own ease. Only Y carries
    // the completion, so the star lands and is destroyed once.
    engine::Tweens::LocalMoveY(star->transform(), b.y, kStarFlight)
        ->SetEase(engine::Ease::OutCubic)
        ->OnComplete([flightRef, starRef] {
            if (StarInFlight* f = flightRef.get()) f->Land();
            if (GameObject* s = starRef.get()) GameObject::Destroy(s);
        });
    if (SoundManager::Instance) SoundManager::Instance->PlayAudio("game/Gold");
}

// ---- buttons ------------------------------------------------------------------------------

void PracticeRound::Listen() {
    if (!_question || _answered) return;
    engine::Ref<PracticeRound> self(this);
    const int id = _questionId;
    // Speak cuts off a prompt still being spoken and drops its callback, so the replay has to call
    // PromptHeard itself; otherwise touching the ear during the first prompt would leave the
    // options hidden.
    Speak(_question->Prompt(), [self, id] {
        PracticeRound* r = self.get();
        if (r && r->_question && r->_questionId == id) r->_question->PromptHeard();
    });
}

void PracticeRound::TouchOption(int i) {
    if (_question && !_answered) _question->OptionTouched(i);
}

void PracticeRound::Back() {
    // Raised before the clip is stopped, so a completion call set off by StopAudio finds an old
    // number and starts no further clip.
    ++_speech;
    if (_player && SoundManager::Instance) SoundManager::Instance->StopAudio(_player);
    _player = nullptr;
    if (SoundManager::Instance) SoundManager::Instance->PlayClick();
    if (onBack) {
        onBack();
        return;
    }
    if (GameSceneManager::Instance)
        GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
}

void PracticeRound::Again() {
    if (SoundManager::Instance) SoundManager::Instance->PlayClick();
    BeginRound();
}

// ---- speech -------------------------------------------------------------------------------

void PracticeRound::Speak(const std::vector<std::string>& clips, std::function<void()> then) {
    // The newest speech wins: the new number makes the callbacks of the one before return early,
    // and its then is never run.
    const int id = ++_speech;
    if (_player && SoundManager::Instance) SoundManager::Instance->StopAudio(_player);
    _player = nullptr;
    // The list is shared because the callbacks of the clips need it after this call has returned.
    SpeakFrom(std::make_shared<const std::vector<std::string>>(clips), 0, id, std::move(then));
}

void PracticeRound::SpeakFrom(std::shared_ptr<const std::vector<std::string>> clips, size_t i,
                              int id, std::function<void()> then) {
    if (id != _speech) return;  // cut off by a newer one
    // With no SoundManager the remaining clips are skipped and then runs straight away, so the
    // round still moves on in silence. An empty list does the same.
    if (i >= clips->size() || !SoundManager::Instance) {
        _player = nullptr;
        if (then) then();
        return;
    }
    engine::Ref<PracticeRound> self(this);
    const std::string& name = (*clips)[i];
    // Each clip's end starts the next: for {a, b}, the end of a calls this with i = 1 and the end
    // of b with i = 2, which equals the size and runs then.
    _player = SoundManager::Instance->PlayAudio(name, false, [self, clips, i, id, then] {
        if (PracticeRound* r = self.get()) r->SpeakFrom(clips, i + 1, id, then);
    });
}

}  // namespace practice
