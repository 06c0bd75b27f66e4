// The exam screen's controller: the front page, the start with its cost or a watched ad, and
// the run of ten questions (building, prompts, options, judging, marks).
#include "game/exam/ExamScene.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/AndroidSDK.h"
#include "game/core/GameSceneManager.h"
#include "game/core/ScreenHelpers.h"
#include "game/core/SoundManager.h"
#include "game/core/ToolManager.h"
#include "game/exam/ExamAlphabetMgr.h"
#include "game/exam/ExamItem.h"
#include "game/exam/ExamReportItem.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"

using engine::GameObject;
using engine::Ref;
using GameDefine::ExamType;
using GameDefine::LetterType;
using GameDefine::SceneType;

namespace {

using screen::Click;
using screen::Say;

// A question letter is drawn again at most this often when it repeats the last one.
constexpr int kRedraws = 50;
constexpr float kHeaderScale = 1.5f;
constexpr float kQuestionTileScale = 1.0f;
constexpr float kOptionTileScale = 1.0f;

void LogLine(const std::string& line) {
    engine::Log::Info("exam: " + line);
}

void Show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}

void SetInteractable(GameObject* go, bool on) {
    if (!go) return;
    if (auto* b = go->GetComponent<engine::Button>()) b->interactable = on;
    // A button that cannot be touched looks faded, icon and all.
    for (engine::Image* img : go->GetComponentsInChildren<engine::Image>(true)) {
        img->color.a = on ? 1 : 0.3f;
    }
}

// Null while there is no data manager; callers test for it and carry on with zero stars or no
// reports.
AllGameData* Progress() {
    return DataManager::Instance ? &DataManager::Instance->MainData : nullptr;
}

}  // namespace

// ---- rules ----------------------------------------------------------------------------------

int ExamScene::ExamCost(int storedReports) {
    // The price rises by the same step with each stored report: after two reports it is kBaseCost
    // plus twice kCostPerReport.
    return storedReports == 0 ? kBaseCost : kBaseCost + kCostPerReport * storedReports;
}

int ExamScene::WrongOptionCount(int earlierExams) {
    // The upper bound of Range is left out, so this gives 2 or 3 wrong options. After exactly
    // three exams it is 3 or 4, and from then on 4.
    if (earlierExams <= 2) return engine::Random::Range(2, 4);
    if (earlierExams == 3) return engine::Random::Range(3, 5);
    return 4;
}

// A grade below the pass mark earns nothing. Otherwise each right answer earns one star, except
// that all ten earn kFullReward.
int ExamScene::RewardFor(int rightAnswers) {
    if (rightAnswers * 10 < kPassGrade) return 0;
    return rightAnswers == 10 ? kFullReward : rightAnswers;
}

std::string ExamScene::FormatExamTime(const std::tm& local) {
    char text[32];
    // strftime returns 0 when the text does not fit, and the buffer's content is then undefined,
    // so an empty string is returned instead.
    if (std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &local) == 0) return {};
    return text;
}

std::vector<LetterType> ExamScene::FinishedTypes() {
    // The exam rules decide when they are present. Otherwise the types are read from the saved
    // keys, and a key that names no known type is skipped.
    if (ExamAlphabetMgr* rules = ExamAlphabetMgr::Instance.get()) return rules->FinishedTypes();
    std::vector<LetterType> types;
    if (AllGameData* data = Progress()) {
        for (const std::string& key : data->AlphabetLearnType.StringList()) {
            if (auto t = GameDefine::LetterTypeFromName(key)) types.push_back(*t);
        }
    }
    return types;
}

// ---- the front page -------------------------------------------------------------------------

void ExamScene::Start() {
    InitBtn();
    examTypeList = {ExamType::letter, ExamType::writePos, ExamType::pitch};
    std::vector<LetterType> types = FinishedTypes();
    if (!types.empty()) {
        if (ExamTypeTxt) ExamTypeTxt->text = std::string(GameDefine::ToName(types.back())) + "测试";
        // Questions about the type join the draw once at least two types are finished; with one
        // finished type the three kinds set above remain.
        if (types.size() >= 2) examTypeList.push_back(ExamType::letterType);
    } else {
        if (ExamTypeTxt) ExamTypeTxt->text = kNotReady;
        SetInteractable(ExamBtn.get(), false);
        // The exam button is off now, so the catcher takes the touches and answers each with the
        // same spoken notice.
        Show(notReadyCatcher, true);
        SayNotReady();
    }
    AllGameData* data = Progress();
    const int reports = data ? static_cast<int>(data->ReportList.size()) : 0;
    if (GameObject* last = LastExamReportTxt.get()) {
        if (reports == 0) {
            // Without a report the parent is hidden, so whatever stands beside the grade in that
            // group disappears with it.
            if (GameObject* group = last->parent()) group->SetActive(false);
        } else {
            const int grade = data->ReportList.back().grade;
            if (last->childCount() > 0) {
                if (auto* t = last->child(0)->GetComponent<engine::Text>()) {
                    t->text = std::to_string(grade);
                }
            }
            ExamReportItem::ShowStars(lastGradeStars.get(), grade);
            last->SetActive(true);
        }
    }
    // The price is fixed here for the whole visit. StartExam compares the stars with it, and
    // StarADend sets it to 0 after a watched ad.
    _examCost = ExamCost(reports);
    if (ExamCostTxt) ExamCostTxt->text = std::to_string(_examCost);
}

void ExamScene::InitBtn() {
    Ref<ExamScene> self(this);
    // A missing button is logged and skipped, so the others still get their handlers. Each
    // listener holds a Ref to the scene and does nothing once the scene is gone.
    auto bind = [&](const Ref<GameObject>& obj, void (ExamScene::*handler)()) {
        auto* button = obj ? obj->GetComponent<engine::Button>() : nullptr;
        if (!button) {
            LogLine("a button of the layout is missing");
            return;
        }
        button->AddListener([self, handler] {
            if (ExamScene* scene = self.get()) (scene->*handler)();
        });
    };
    bind(ExamBtn, &ExamScene::StartExam);
    bind(showLastReportBtn, &ExamScene::ReportAD);
    bind(showAllReportBtn, &ExamScene::ReportListAD);
    bind(backBtn2, &ExamScene::BackToHall);
    bind(PetGameBtn, &ExamScene::ToPetGame);
    bind(reportBackBtn, &ExamScene::Back);
    bind(reportLeftBtn, &ExamScene::ShowPreviousData);
    bind(reportRightBtn, &ExamScene::ShowNextData);
    bind(endBtn, &ExamScene::ExamEnd);
    bind(lookADbtn, &ExamScene::StarAD);
    bind(cancelLookBtn, &ExamScene::CancelLookAD);
    bind(leaveBtn, &ExamScene::ConfirmLeave);
    bind(stayBtn, &ExamScene::CancelLeave);
    bind(notReadyCatcher, &ExamScene::SayNotReady);
}

void ExamScene::SayNotReady() {
    Say(kNotReadyClip);
}

// Too few stars open the ad offer instead of the exam. Without saved data the stars count as 0.
void ExamScene::StartExam() {
    Click();
    AllGameData* data = Progress();
    const int stars = data ? data->StarNum.DataInt() : 0;
    if (stars < _examCost) {
        if (adTipObj) adTipObj->SetActive(true);
        Say(kStarsShortClip);
        return;
    }
    ToExam();
}

void ExamScene::StarAD() {
    Ref<ExamScene> self(this);
    if (!AndroidSDK::Instance) {
        LogLine("no Android bridge for the ad");
        return;
    }
    AndroidSDK::Instance->LookAD([self] {
        if (ExamScene* scene = self.get()) scene->StarADend();
    });
}

void ExamScene::StarADend() {
    // The reward callback stays registered with the bridge: a later reward must not start
    // the exam again.
    if (_started) return;
    // The cost must be zero before ToExam runs, because ToExam subtracts whatever _examCost holds.
    _examCost = 0;
    if (adTipObj) adTipObj->SetActive(false);
    ToExam();
}

void ExamScene::CancelLookAD() {
    if (adTipObj) adTipObj->SetActive(false);
}

// Both ways into the exam, paying and watching an ad, meet here. The _started flag makes sure that
// the cost is taken and the first question built just once.
void ExamScene::ToExam() {
    if (_started) return;
    _started = true;
    if (AllGameData* data = Progress()) data->StarNum.ChangeValue(-_examCost);
    _answerRightAmount = 0;
    OpenFrame(1);
    ShowAnswer();
}

// Shows one frame and hides the others: 0 is the front page, 1 the questions, 2 the result and 3
// the report viewer.
void ExamScene::OpenFrame(int index) {
    for (size_t i = 0; i < examFrame.size(); ++i) {
        if (GameObject* frame = examFrame[i].get()) frame->SetActive(static_cast<int>(i) == index);
    }
}

void ExamScene::BackToHall() {
    Click();
    if (running()) {
        // A stray touch must not cost the exam: ask first, with the exam held still.
        HoldForLeaveQuestion(true);
        return;
    }
    if (GameSceneManager::Instance) GameSceneManager::Instance->ChengeScene(SceneType::hall);
}

void ExamScene::ConfirmLeave() {
    Click();
    // The hold is ended before the scene changes. This also clears _leaveHeld, so OnDestroy does
    // not release the sounds a second time.
    HoldForLeaveQuestion(false);
    if (GameSceneManager::Instance) GameSceneManager::Instance->ChengeScene(SceneType::hall);
}

void ExamScene::CancelLeave() {
    HoldForLeaveQuestion(false);
    Click();
}

// Asking for the state already in force does nothing, so each hold is matched by one release even
// if the back button is touched twice.
void ExamScene::HoldForLeaveQuestion(bool on) {
    if (on == _leaveHeld) return;
    _leaveHeld = on;
    Show(leaveTipObj, on);
    SoundManager* sound = SoundManager::Instance.get();
    if (on) {
        // The screen stands still under the question; the question itself stays live.
        gameObject()->Hold();
        if (GameObject* tip = leaveTipObj.get()) tip->KeepLive(true);
        if (sound) {
            // The hold comes before the question's own voice, so that voice is not among the
            // sounds playing when the hold begins.
            sound->HoldSounds();
            _leaveVoice = sound->PlayAudio(kLeaveClip);
        }
        return;
    }
    // The voice is stopped only if its source is still playing the leave clip; a source that has
    // moved on to another clip is left alone.
    if (engine::AudioSource* v = _leaveVoice.get();
        v && v->isPlaying() && v->clip && v->clip->name == kLeaveClip) {
        v->Stop();
    }
    _leaveVoice.reset();
    if (sound) sound->ReleaseSounds();
    if (GameObject* tip = leaveTipObj.get()) tip->KeepLive(false);
    gameObject()->Release();
}

// ---- questions ------------------------------------------------------------------------------

ExamType ExamScene::DrawExamType() {
    // The list must not be empty, or there is no index to draw. ShowAnswer tests this before it
    // calls.
    const int count = static_cast<int>(examTypeList.size());
    int index = engine::Random::Range(0, count);
    if (index != _lastExamType) {
        _lastExamType = index;
        _examTypeNum = 1;
    } else if (_examTypeNum == 2) {
        index = (index + 2) % count;
        _lastExamType = index;
        _examTypeNum = 1;
    }
    return examTypeList[static_cast<size_t>(index)];
}

// The right and wrong marks are children of the option tiles, so they go with them. Objects that
// are already gone give a null Ref and are skipped.
void ExamScene::ClearAnswerObj() {
    if (GameObject* q = _questionObj.get()) GameObject::Destroy(q);
    if (GameObject* t = _titleObj.get()) GameObject::Destroy(t);
    for (const auto& ref : _alphabetList) {
        if (GameObject* go = ref.get()) GameObject::Destroy(go);
    }
    _alphabetList.clear();
}

// Swapping within the list neither loses nor doubles an option. The right one is known by its
// isAnswer flag, so its place does not matter.
void ExamScene::UpsetList(std::vector<LetterPtr>& list) {
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i) {
        int j = engine::Random::Range(0, count);
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
}

// One round of the exam. After the question is built, the number is spoken, then the prompt, and
// then ShowAnswerList puts out the options. A touch leads through AnswerTouched and JudgeAnswer to
// NextTitle, which calls this again until enough questions are stored.
void ExamScene::ShowAnswer() {
    ClearAnswerObj();
    answerList.clear();
    _examPitch = 0;
    // Both must be reset for every question: while either is set, AnswerTouched ignores new
    // touches.
    _answered = false;
    _chosen.reset();

    // The list of records is also the question counter. With a limit of ten, n runs from 0 to 9
    // for the questions, and 10 leads to the result.
    const int n = static_cast<int>(examDatalist.size());
    if (n >= _examQuestionNum) {
        StartCoroutine(ResultAfterDelay());
        return;
    }
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    ExamAlphabetMgr* rules = ExamAlphabetMgr::Instance.get();
    if (!catalogue || !rules) {
        LogLine("no catalogue or exam rules to build a question");
        return;
    }

    ExamType et = examTypeList.empty() ? ExamType::letter : DrawExamType();
    std::vector<LetterType> types = FinishedTypes();
    if (et == ExamType::pitch) {
        std::vector<LetterType> toned;
        std::copy_if(types.begin(), types.end(), std::back_inserter(toned),
                     [](LetterType t) { return t != LetterType::声母; });
        // Initials carry no tone: with nothing else finished the question asks for the letter.
        if (toned.empty()) {
            et = ExamType::letter;
        } else {
            types = std::move(toned);
        }
    }
    if (types.empty()) {
        LogLine("no finished letter type to ask about");
        return;
    }
    LetterType lt =
        types[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(types.size())))];

    LetterPtr letter = catalogue->GetTypeRandom(lt);
    // The limit keeps a type with a single letter from looping forever; in that case the same
    // letter is asked again.
    for (int i = 0; letter && letter->id == _lastExamLetter && i < kRedraws; ++i) {
        letter = catalogue->GetTypeRandom(lt);
    }
    if (!letter) {
        LogLine("the type " + std::string(GameDefine::ToName(lt)) + " has no letters");
        return;
    }
    _lastExamLetter = letter->id;

    AllGameData* data = Progress();
    const int earlier = data ? static_cast<int>(data->ExamReport.IntList().size()) : 0;
    const int error = WrongOptionCount(earlier);
    switch (et) {
        case ExamType::pitch:
            // The tone asked for is 1 to 4, as the upper bound is left out. It travels in
            // _examPitch, while the letter's own pitch is set to 0 before the options and the
            // record are made from it.
            _examPitch = engine::Random::Range(1, 5);
            letter->pitch = 0;
            answerList = rules->letterSelfPith(*letter, _examPitch, kOptions, error);
            break;
        case ExamType::letterType:
            answerList = rules->GetTypeLetter(*letter, kOptions, error);
            break;
        case ExamType::writePos:
            answerList = rules->letterWriteAll(*letter, kOptions, error);
            break;
        default:
            answerList = rules->letterSelfAll(*letter, kOptions, error);
            break;
    }
    // The options are mixed before they are copied into the record, so the stored report keeps the
    // order seen on the screen.
    UpsetList(answerList);

    // From here on the list counts the current question too, and JudgeAnswer relies on that to
    // recognise the last one. The reference holds only until the list grows again.
    examDatalist.emplace_back();
    ExamData& record = examDatalist.back();
    record.examType = static_cast<int>(et);
    record.letter = letter;
    record.pitch = _examPitch;
    record.paramLetter = answerList;

    GameObject* header = engine::Resources::Instantiate(
        "prefab/examItem" + std::to_string(static_cast<int>(et)), subjectPos.get());
    if (auto* item = header ? header->GetComponent<ExamItem>() : nullptr) {
        header->transform()->SetLocalPosition({0, 0, 0});
        header->transform()->SetLocalScale({kHeaderScale, kHeaderScale, kHeaderScale});
        _titleObj = header;
        // The header counts questions from 1, while TipNum below takes the same number counted
        // from 0.
        item->SetDetailItem(n + 1, letter, nullptr, record);
    }

    Ref<ExamScene> self(this);
    // The prompt follows when the number has been spoken. The record is looked up again at that
    // moment instead of capturing a reference into the list.
    TipNum(n, [self, letter, et] {
        ExamScene* scene = self.get();
        if (!scene || scene->examDatalist.empty()) return;
        scene->TipTitle(letter, nullptr, et, scene->examDatalist.back());
    });

    if (Alphabet* tile =
            catalogue->GetAlphabet(questionPos.get(), letter, false, kQuestionTileScale, nullptr)) {
        _questionObj = tile->gameObject();
    }
}

void ExamScene::TipNum(int index, std::function<void()> call) {
    // The index is appended to the clip name, so the fourth question, index 3, plays "2/043".
    ToolManager::PlayListAudio({"game/readyTip", "2/04" + std::to_string(index)}, 0,
                               std::move(call), this);
}

// Chooses the clips by question type and puts out the options when they have ended, so no option
// can be touched before the prompt is over.
void ExamScene::TipTitle(const LetterPtr& letter, const WordPtr& /*word*/, ExamType et,
                         const ExamData& data) {
    std::vector<std::string> clips;
    switch (et) {
        case ExamType::letter:
            clips = {"2/018", AlphabetManeger::GetLetterAudio(*letter)};
            break;
        case ExamType::pitch:
            clips = {"2/018", AlphabetManeger::GetLetterAudio(*letter),
                     "2/0" + std::to_string(data.pitch + 11)};
            break;
        case ExamType::letterType:
            // The value of the letter type is moved up by 21, so value 0 plays "2/021".
            clips = {"2/0" + std::to_string(static_cast<int>(letter->letterType) + 21)};
            break;
        default:
            clips = {"2/b03"};
            break;
    }
    Ref<ExamScene> self(this);
    ToolManager::PlayListAudio(
        clips, 0,
        [self] {
            if (ExamScene* scene = self.get()) scene->ShowAnswerList();
        },
        this);
}

void ExamScene::ShowAnswerList() {
    AlphabetManeger* catalogue = AlphabetManeger::Instance.get();
    GameObject* slots = answerPos.get();
    if (!catalogue || !slots) return;
    Ref<ExamScene> self(this);
    for (size_t i = 0; i < answerList.size(); ++i) {
        // Options beyond the places of the layout are not shown; the rest of the list is given up
        // with one log line.
        if (static_cast<int>(i) >= slots->childCount()) {
            LogLine("the layout has " + std::to_string(slots->childCount()) + " option places");
            break;
        }
        Alphabet* tile =
            catalogue->GetAlphabet(slots->child(static_cast<int>(i)), answerList[i], !_answered,
                                   kOptionTileScale, [self](const LetterPtr& l, int pitch) {
                                       if (ExamScene* scene = self.get())
                                           scene->JudgeAnswer(l, pitch);
                                   });
        if (!tile) continue;
        // A tile reports twice: this call at the touch lets AnswerTouched lock the other tiles,
        // and the one passed to GetAlphabet brings the answer to JudgeAnswer.
        tile->SetBeginClickCall([self](const LetterPtr& l, int pitch) {
            if (ExamScene* scene = self.get()) scene->AnswerTouched(l, pitch);
        });
        tile->SetColor(engine::Color::White());
        // The place's own card is the background: white letters on it read at a glance.
        if (auto* panel = tile->GetComponent<engine::Image>())
            panel->color = engine::Color::Clear();
        _alphabetList.emplace_back(tile->gameObject());
    }
}

void ExamScene::AnswerTouched(const LetterPtr& letter, int /*pitch*/) {
    // The first touch wins; later ones are ignored until ShowAnswer clears the choice.
    if (_chosen || _answered) return;
    _chosen = letter;
    // The other options stop taking touches at once; the chosen one plays its sound and is
    // judged when the sound ends.
    for (const auto& ref : _alphabetList) {
        auto* tile = ref ? ref->GetComponent<Alphabet>() : nullptr;
        // Letters are compared as pointers, so an option with the same content but its own object
        // is locked as well.
        if (tile && tile->GetLetter() != letter) tile->CanClick(false);
    }
}

void ExamScene::JudgeAnswer(const LetterPtr& letter, int pitch) {
    if (!letter || _answered || examDatalist.empty()) return;
    // An answer from a tile other than the first one touched is dropped. Without an earlier touch
    // the letter is accepted and becomes the choice.
    if (_chosen && _chosen != letter) return;
    _chosen = letter;
    _answered = true;
    if (static_cast<int>(examDatalist.size()) >= _examQuestionNum) {
        // The exam is as good as finished: from here on it can only end in its result.
        _lastAnswered = true;
        Show(backBtn2, false);
    }

    // The last record belongs to the question on the screen, as ShowAnswer added it when building
    // it. The stored pitch comes from the letter, not from the argument.
    ExamData& record = examDatalist.back();
    record.answerLetter = letter;
    record.answerPitch = letter->pitch;
    record.result = letter->isAnswer;
    if (GameObject* title = _titleObj.get()) {
        if (auto* item = title->GetComponent<ExamItem>()) {
            item->SetSubmisAnswer(letter);
            item->SetSubmisLetterColor(engine::Color::White());
            if (GameObject* chosenTile = item->submisLetterObj()) {
                if (auto* panel = chosenTile->GetComponent<engine::Image>()) {
                    panel->color = engine::Color::Clear();
                }
            }
        }
    }
    TipResult(letter, pitch);
    letter->selectAnswer = 1;
    int c = 0;
    if (letter->isAnswer == 1) {
        ++_answerRightAmount;
        // Right answers draw clip 38 or 39, wrong ones 36 or 37, because the upper bound is left
        // out.
        c = engine::Random::Range(38, 40);
    } else {
        c = engine::Random::Range(36, 38);
    }
    if (SoundManager* sound = SoundManager::Instance.get()) {
        sound->PlayAudio("2/0" + std::to_string(c));
    }
    // The next question follows after a fixed delay, whether or not the sound has ended.
    StartCoroutine(NextTitle());
}

void ExamScene::TipResult(const LetterPtr& letter, int /*pitch*/) {
    GameObject* slots = answerPos.get();
    if (!slots || !letter) return;
    for (Alphabet* tile : slots->GetComponentsInChildren<Alphabet>()) {
        tile->CanClick(false);
        const LetterPtr& shown = tile->GetLetter();
        // -1 means no mark, 0 the cross and 1 the tick. A right choice gets one tick; a wrong
        // choice gets the cross, and the right option gets the tick.
        int mark = -1;
        if (shown == letter) {
            mark = letter->isAnswer;
        } else if (letter->isAnswer != 1 && shown && shown->isAnswer == 1) {
            mark = 1;
        }
        if (mark < 0) continue;
        GameObject* go = engine::Resources::Instantiate(
            "prefab/examResult" + std::to_string(mark == 1 ? 1 : 0), tile->gameObject());
        if (!go) continue;
        go->transform()->SetLocalPosition({0, -100, 0});
        go->transform()->SetLocalScale({1, 1, 1});
    }
}

engine::Routine ExamScene::NextTitle() {
    co_await engine::WaitForSeconds(kNextQuestionDelay);
    // The answered question and its marks stay visible during the delay, since ShowAnswer begins
    // by destroying them.
    ShowAnswer();
}

engine::Routine ExamScene::ResultAfterDelay() {
    // The question frame is already empty during this wait, because ShowAnswer clears it before it
    // finds that no question is left.
    co_await engine::WaitForSeconds(kResultDelay);
    ShowExamReport();
}
