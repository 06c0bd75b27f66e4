// The exam screen's results and reports: the grade, the stored report, the reward and its
// counting, leaving, and the report viewer opened after a watched ad.
#include <algorithm>
#include <ctime>
#include <string>

#include "engine/Log.h"
#include "engine/Tween.h"
#include "game/content/GameDefine.h"
#include "game/core/AndroidSDK.h"
#include "game/core/GameSceneManager.h"
#include "game/core/ScreenHelpers.h"
#include "game/core/SoundManager.h"
#include "game/core/StarEnent.h"
#include "game/exam/ExamReportItem.h"
#include "game/exam/ExamScene.h"
#include "game/save/DataManager.h"

using engine::GameObject;
using engine::Ref;
using GameDefine::SceneType;

namespace {

using screen::Click;

// A null object is ignored. Only the alpha of the images is changed, so their colours survive
// being switched off and on again.
void SetInteractable(GameObject* go, bool on) {
    if (!go) return;
    if (auto* b = go->GetComponent<engine::Button>()) b->interactable = on;
    // A button that cannot be touched looks faded, icon and all.
    for (engine::Image* img : go->GetComponentsInChildren<engine::Image>(true)) {
        img->color.a = on ? 1 : 0.3f;
    }
}

void Show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}

std::string Now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r writes into the caller's own struct instead of the buffer that localtime shares
    // between calls.
    localtime_r(&t, &local);
    return ExamScene::FormatExamTime(local);
}

}  // namespace

// Reached from ResultAfterDelay once the last question is answered. It stores the report, shows
// it, books the reward and leaves the values that ToPetGame needs in star1, star2 and addNum.
void ExamScene::ShowExamReport() {
    if (!DataManager::Instance) return;
    AllGameData& data = DataManager::Instance->MainData;
    OpenFrame(2);
    ExamReportData report;
    report.examTime = Now();
    // Ten points for each right answer, so 7 right answers give 70.
    report.grade = _answerRightAmount * 10;
    report.exam = examDatalist;
    // A failed exam is stored as well. The length of this list sets the price of the next exam
    // through ExamCost.
    data.ReportList.push_back(report);
    ExamReportItem::Make(reportPos.get(), data.ReportList.back());
    ExamReportItem::ShowStars(resultStars.get(), report.grade);
    if (resultGradeTxt) resultGradeTxt->text = std::to_string(report.grade);

    const std::vector<GameDefine::LetterType> types = FinishedTypes();
    const std::string name = types.empty() ? "" : std::string(GameDefine::ToName(types.back()));
    // Recorded for a pass and a fail alike. ShowAnswer takes the number of these entries to choose
    // how many wrong options a question gets.
    data.ExamReport.AddKeyValue(name, report.grade);

    // The balance must be read before the reward is added below, since it is the value the count
    // starts from.
    star1 = data.StarNum.DataInt();
    if (starNumTxt) starNumTxt->text = std::to_string(star1);
    const char* verdict = kFailClip;
    addNum = RewardFor(_answerRightAmount);
    if (report.grade >= kPassGrade) {
        // Only a pass writes the grade under the type's name; a fail leaves the entry as it was.
        data.AlphabetLearnType.SetKeyValue(name, report.grade);
        data.StarNum.ChangeValue(addNum);
        // The reward is counted up on the panel; the top counter counts along with it.
        HoldStars(addNum);
        verdict = kPassClip;
    }
    // With 40 stars and a reward of 8 the count runs from 40 to 48. After a fail RewardFor gives
    // 0, so both ends are equal.
    star2 = star1 + addNum;

    Ref<ExamScene> self(this);
    // The button waits for the end of the verdict clip, or appears at once without a sound
    // manager. The Ref covers a scene that is gone by then.
    auto showNext = [self] {
        if (ExamScene* scene = self.get()) Show(scene->PetGameBtn, true);
    };
    if (SoundManager* sound = SoundManager::Instance.get()) {
        sound->PlayAudio(verdict, false, showNext);
    } else {
        showNext();
    }
    Show(backBtn2, false);
}

void ExamScene::ToPetGame() {
    Click();
    // The reward panel takes the button's place; a second touch would count again.
    Show(PetGameBtn, false);
    if (addNumTxt) addNumTxt->text = std::to_string(addNum);
    Show(addStarTip, true);
    StartCoroutine(ShowAddStarEffect(star1, star2));
    Ref<ExamScene> self(this);
    auto showEnd = [self] {
        if (ExamScene* scene = self.get()) Show(scene->endBtn, true);
    };
    if (SoundManager* sound = SoundManager::Instance.get()) {
        sound->PlayAudio(kWinClip, false, showEnd);
    } else {
        showEnd();
    }
}

// Changes only what is displayed: the stars were already added to the save in ShowExamReport.
engine::Routine ExamScene::ShowAddStarEffect(int s, int e) {
    co_await engine::WaitForSeconds(kCountDelay);
    Ref<engine::Text> label = starNumTxt;
    GameObject* target = label ? label->gameObject() : nullptr;
    engine::Tweens::Int(
        s, e, kCountSeconds,
        [label, self = Ref<ExamScene>(this), e](int v) {
            if (engine::Text* t = label.get()) t->text = std::to_string(v);
            // What is still to be counted stays held back: on the way from 40 to 48, the value 43
            // leaves 5 held, and 48 leaves none.
            if (ExamScene* scene = self.get()) scene->HoldStars(e - v);
        },
        target);
}

// Takes the total to be held and passes on just the change: going from 8 to 5 sends -3. _heldStars
// must therefore match what this scene has passed on so far.
void ExamScene::HoldStars(int held) {
    held = std::max(held, 0);
    StarEnent::HoldBack(held - _heldStars);
    _heldStars = held;
}

// Closing the scene during the count, or with the leave question open, must give back the held
// stars and sounds, because both holds are kept outside this scene.
void ExamScene::OnDestroy() {
    HoldStars(0);
    if (_leaveHeld && SoundManager::Instance) SoundManager::Instance->ReleaseSounds();
    _leaveHeld = false;
}

void ExamScene::ExamEnd() {
    Click();
    std::string pet;
    if (DataManager::Instance) pet = DataManager::Instance->MainData.PetName.DataString();
    if (GameSceneManager::Instance) {
        // Without a stored pet name, or without a data manager, the way leads to the hall.
        GameSceneManager::Instance->ChengeScene(pet.empty() ? SceneType::hall : SceneType::petGame);
    }
}

void ExamScene::ReportAD() {
    if (!AndroidSDK::Instance) return;
    Ref<ExamScene> self(this);
    AndroidSDK::Instance->LookAD([self] {
        if (ExamScene* scene = self.get()) scene->ShowLastReport();
    });
}

void ExamScene::ReportListAD() {
    if (!AndroidSDK::Instance) return;
    Ref<ExamScene> self(this);
    AndroidSDK::Instance->LookAD([self] {
        if (ExamScene* scene = self.get()) scene->ShowAllReport();
    });
}

// Shows the newest report alone, so both arrows are switched off and _reportIndex is left
// untouched.
void ExamScene::ShowLastReport() {
    // A reward that arrives once an exam is under way leaves the exam alone.
    if (_started || !DataManager::Instance) return;
    const auto& reports = DataManager::Instance->MainData.ReportList;
    if (reports.empty()) return;
    Click();
    OpenFrame(3);
    if (GameObject* old = _showReportObj.get()) GameObject::Destroy(old);
    ExamReportItem* item = ExamReportItem::Make(examReportPos.get(), reports.back());
    _showReportObj = item ? item->gameObject() : nullptr;
    SetInteractable(reportLeftBtn.get(), false);
    SetInteractable(reportRightBtn.get(), false);
}

void ExamScene::ShowAllReport() {
    if (_started || !DataManager::Instance) return;
    const auto& reports = DataManager::Instance->MainData.ReportList;
    if (reports.empty()) return;
    Click();
    OpenFrame(3);
    // Reports are appended as exams end, so the viewer opens on the newest and the left arrow
    // leads to older ones.
    _reportIndex = static_cast<int>(reports.size()) - 1;
    SetReportData(_reportIndex);
}

// An index outside the list changes nothing. With 3 reports, index 2 leaves the left arrow on and
// the right one off; a single report switches both off.
void ExamScene::SetReportData(int index) {
    if (!DataManager::Instance) return;
    const auto& reports = DataManager::Instance->MainData.ReportList;
    const int count = static_cast<int>(reports.size());
    if (index < 0 || index >= count) return;
    SetInteractable(reportLeftBtn.get(), index != 0);
    SetInteractable(reportRightBtn.get(), index + 1 != count);
    // The old report has to go first, as the new one is created under the same parent.
    if (GameObject* old = _showReportObj.get()) GameObject::Destroy(old);
    ExamReportItem* item =
        ExamReportItem::Make(examReportPos.get(), reports[static_cast<size_t>(index)]);
    _showReportObj = item ? item->gameObject() : nullptr;
}

void ExamScene::ShowPreviousData() {
    Click();
    if (_reportIndex <= 0) return;
    _reportIndex -= 1;
    SetReportData(_reportIndex);
}

void ExamScene::ShowNextData() {
    Click();
    // Without a data manager the count is 0 and the test below ends the call.
    const int count = DataManager::Instance
                          ? static_cast<int>(DataManager::Instance->MainData.ReportList.size())
                          : 0;
    if (_reportIndex + 1 >= count) return;
    _reportIndex += 1;
    SetReportData(_reportIndex);
}

void ExamScene::Back() {
    Click();
    OpenFrame(0);
}
