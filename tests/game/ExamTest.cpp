// Tests of the exam screen, driven headless as a child drives it: the front page and its cost,
// the ad way in, the questions drawn (types, letters, wrong options, tones), the prompts, the
// judging and its marks, one answer per question, the grade and the reward, leaving, and the
// report viewer with its paging and its handling of stored rows it cannot draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "game/exam/ExamItem.h"
#include "game/exam/ExamReportItem.h"
#include "game/save/SaveDocument.h"
#include "tests/game/ExamFixture.h"

namespace exam_test {
namespace {

using engine::Color;

// Plays the exam screen by taps and simulated time, then compares what is shown, heard and stored.
// A typical run finishes some types, sets the stars, opens the page with OpenExam and starts it;
// questions are awaited with AwaitOptions and answered, and AwaitResult leads to the result. Types
// and reports have to be set before OpenExam, since the page shows its cost and title as soon as
// it opens. Progress lives on through the loops inside a test, so they reset the lists they depend
// on. Heard returns the sounds since its last call and empties them, so a bare call discards
// earlier ones.
class ExamTest : public ExamWorld {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Boot(nullptr)); }

    // Gives null for a name that is not found. The tests dereference the result at once, so the
    // button asked for must be on the page.
    static engine::Button* ButtonNamed(const char* name) {
        GameObject* go = GameObject::Find(name);
        return go ? go->GetComponent<engine::Button>() : nullptr;
    }
    // Relies on Find passing over hidden objects: closed panels such as the ad tip are expected
    // not to be found.
    static bool Shown(const char* name) { return GameObject::Find(name) != nullptr; }
    int WrongOptions(const ExamData& q) const {
        return static_cast<int>(std::count_if(q.paramLetter.begin(), q.paramLetter.end(),
                                              [](const LetterPtr& l) { return l->isAnswer == 0; }));
    }
    // A stored report of ten letter questions on the simple finals, every answer right.
    ExamReportData MadeReport(int grade) const {
        ExamReportData r;
        // The minute takes the grade's last digit, so 70, 80 and 90 share the time 10:00; tests
        // tell these reports apart by grade.
        r.examTime = "2026/01/02 10:0" + std::to_string(grade % 10);
        // Stored as given, not worked out from the rows: a report of grade 0 still holds ten right
        // answers.
        r.grade = grade;
        for (int i = 0; i < 10; ++i) {
            ExamData q;
            q.examType = static_cast<int>(ExamType::letter);
            q.letter = catalogue_->GetLetter(31 + i % 6);
            for (int k = 0; k < 5; ++k) {
                // Ids wrap within 31 to 36, and five steps never meet the same one twice: with i
                // at 4 the options are 35, 36, 31, 32, 33. Option 0 is always the question's
                // letter.
                LetterPtr o = catalogue_->GetLetter(31 + (i + k) % 6);
                // The mark is written into the letter GetLetter returned, so rows can mark the
                // same id differently only while each call returns a separate object.
                o->isAnswer = k == 0;
                q.paramLetter.push_back(o);
            }
            q.paramLetter[0]->selectAnswer = 1;
            // The chosen answer and option 0 are one object, as after a real judgement, where
            // answerLetter is the touched tile's letter.
            q.answerLetter = q.paramLetter[0];
            q.result = 1;
            r.exam.push_back(q);
        }
        return r;
    }
};

TEST_F(ExamTest, TheCostGrowsWithTheStoredReports) {
    struct Case {
        int reports, cost;
    };
    // The base cost is 30 and each stored report adds 10: three reports give 30 + 3 * 10 = 60.
    for (Case c : {Case{0, 30}, Case{1, 40}, Case{3, 60}}) {
        EXPECT_EQ(ExamScene::ExamCost(c.reports), c.cost);
    }
    Finish({{"单韵母", 0}});
    // The grades are 70, 80 and 90, so the page must take its last grade from the end of the list.
    for (int i = 0; i < 3; ++i) Progress().ReportList.push_back(MadeReport(70 + i * 10));
    ExamScene* scene = OpenExam();
    EXPECT_EQ(scene->ExamCostTxt->text, "60");
    EXPECT_EQ(scene->ExamTypeTxt->text, "单韵母测试");
    // The last grade, as a number and as stars (90: four of five lit).
    EXPECT_TRUE(Shown("LastGradeGroup"));
    EXPECT_EQ(scene->LastExamReportTxt->child(0)->GetComponent<engine::Text>()->text, "90");
    EXPECT_EQ(ExamReportItem::StarsFor(90), 4);
}

TEST_F(ExamTest, AChildWithExactlyTheCostStartsAndIsLeftWithNone) {
    Finish({{"单韵母", 0}});
    // Exactly the cost with no stored report. 30 must start the exam and leave 0; the next test
    // begins with 29, one short.
    Progress().StarNum.SetIntValue(30);
    ExamScene* scene = OpenExam();
    EXPECT_FALSE(Shown("LastGradeGroup")) << "no report yet: no last grade";
    EXPECT_EQ(scene->ExamCostTxt->text, "30");
    Tap(exam::kExamBtn);
    EXPECT_EQ(Progress().StarNum.DataInt(), 0);
    EXPECT_TRUE(Shown("QuestionFrame"));
    EXPECT_FALSE(Shown("FrontFrame"));
    EXPECT_EQ(scene->examDatalist.size(), 1u);
}

TEST_F(ExamTest, ShortOfStarsTheAdPanelAndAWatchedAdStartsAtNoCost) {
    Finish({{"单韵母", 0}});
    Progress().StarNum.SetIntValue(29);
    ExamScene* scene = OpenExam();
    // Drops the sounds made while the page opened, so that the next check holds only what the tap
    // caused.
    Heard();
    Tap(exam::kExamBtn);
    EXPECT_TRUE(Shown(exam::kAdTip));
    EXPECT_FALSE(Shown("QuestionFrame"));
    // Said as well as shown.
    EXPECT_EQ(Heard(), std::vector<std::string>{ExamScene::kStarsShortClip});
    Tap(exam::kCancelLookBtn);
    EXPECT_FALSE(Shown(exam::kAdTip));
    EXPECT_EQ(Progress().StarNum.DataInt(), 29);

    // An ad that brings no reward changes nothing.
    FakeActivity::rewards = false;
    Tap(exam::kExamBtn);
    Tap(exam::kLookAdBtn);
    EXPECT_EQ(FakeActivity::adRequests, 1);
    EXPECT_TRUE(Shown(exam::kAdTip));
    EXPECT_FALSE(Shown("QuestionFrame"));

    FakeActivity::rewards = true;
    Tap(exam::kLookAdBtn);
    // The reward sets the cost to zero, so the exam starts with the 29 stars still untouched.
    EXPECT_EQ(scene->_examCost, 0);
    EXPECT_FALSE(Shown(exam::kAdTip));
    EXPECT_TRUE(Shown("QuestionFrame"));
    EXPECT_EQ(Progress().StarNum.DataInt(), 29);
    // The reward callback stays registered: a second reward does not start the exam again.
    AndroidSDK::Instance->KestoGetForjava("2");
    EXPECT_EQ(scene->examDatalist.size(), 1u);
}

TEST_F(ExamTest, WithoutAFinishedTypeTheExamCannotStart) {
    // Plenty of stars, so that only the missing finished type can keep the exam shut.
    Progress().StarNum.SetIntValue(100);
    Finish({{"拼音", 0}});  // a key that names no letter type counts for nothing
    ExamScene* scene = OpenExam();
    EXPECT_EQ(scene->ExamTypeTxt->text, ExamScene::kNotReady);
    EXPECT_FALSE(ButtonNamed(exam::kExamBtn)->interactable);
    // Said when the page opens, and again at each touch of the faded button.
    EXPECT_EQ(Heard(), std::vector<std::string>{ExamScene::kNotReadyClip});
    Tap(exam::kExamBtn);
    EXPECT_EQ(Heard(), std::vector<std::string>{ExamScene::kNotReadyClip});
    EXPECT_EQ(Progress().StarNum.DataInt(), 100);
    EXPECT_FALSE(Shown("QuestionFrame"));
    EXPECT_EQ(LoggedCount("\"拼音\" is not a letter type"), 1);
}

TEST_F(ExamTest, QuestionTypesFollowTheFinishedTypes) {
    struct Case {
        std::vector<std::pair<std::string, int>> finished;
        std::vector<ExamType> types;
    };
    const Case cases[] = {
        {{{"单韵母", 0}}, {ExamType::letter, ExamType::writePos, ExamType::pitch}},
        {{{"单韵母", 80}, {"声母", 0}},
         {ExamType::letter, ExamType::writePos, ExamType::pitch, ExamType::letterType}},
    };
    for (const Case& c : cases) {
        for (const auto& [name, value] : c.finished) {
            Progress().AlphabetLearnType.AddKeyValue(name, value);
        }
        // The lists are compared in order. letterType joins only once a second type is finished,
        // while the other three need just the one.
        EXPECT_EQ(OpenExam()->examTypeList, c.types);
        // Names and values are parallel lists, so both are emptied together; clearing one would
        // pair old values with new names.
        Progress().AlphabetLearnType.StringListClear();
        Progress().AlphabetLearnType.IntListClear();
    }
}

// A whole exam per seed over the simple finals and the initials: question letters never repeat
// back to back, tone questions never ask an initial and ask tones 1 to 4, the header numbers
// and the spoken numbers run 1 to 10, and every prompt is the one of its type.
TEST_F(ExamTest, TheQuestionsOfWholeExams) {
    Finish({{"单韵母", 80}, {"声母", 0}});
    std::set<int> typesSeen;
    for (uint64_t seed : {1, 2, 3, 4}) {
        engine::Random::Seed(seed);
        // Enough for each of the four exams even if every earlier one was stored: three reports
        // make the cost 60.
        Progress().StarNum.SetIntValue(100);
        ExamScene* scene = OpenExam();
        Heard();
        Tap(exam::kExamBtn);
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(AwaitOptions());
            const ExamData& q = scene->examDatalist.back();
            typesSeen.insert(q.examType);
            auto* header = scene->_titleObj->GetComponent<ExamItem>();
            EXPECT_EQ(header->IndexTxt->text, std::to_string(i + 1) + ".");
            std::vector<std::string> heard = Heard();
            // Guards the fixed positions read below: the ready tip, the number, then the prompt
            // itself.
            ASSERT_GE(heard.size(), 3u);
            EXPECT_EQ(heard[0], "game/readyTip");
            // i counts from 0, so the first question says 2/040 and the tenth 2/049.
            EXPECT_EQ(heard[1], "2/04" + std::to_string(i));
            const std::string letterClip = std::to_string(q.letter->id) + "-0";
            switch (static_cast<ExamType>(q.examType)) {
                case ExamType::letter:
                    EXPECT_EQ(std::vector<std::string>(heard.begin() + 2, heard.end()),
                              (std::vector<std::string>{"2/018", letterClip}));
                    break;
                case ExamType::pitch:
                    EXPECT_NE(q.letter->letterType, LetterType::声母);
                    EXPECT_GE(q.pitch, 1);
                    EXPECT_LE(q.pitch, 4);
                    // The last clip's number is the tone plus 11: tone 1 ends with 2/012 and tone
                    // 4 with 2/015.
                    EXPECT_EQ(std::vector<std::string>(heard.begin() + 2, heard.end()),
                              (std::vector<std::string>{"2/018", letterClip,
                                                        "2/0" + std::to_string(q.pitch + 11)}));
                    EXPECT_EQ(header->TipTxt->text, "的第" + std::to_string(q.pitch) + "声");
                    for (const LetterPtr& o : q.paramLetter) {
                        if (o->isAnswer == 1) {
                            EXPECT_EQ(o->id, q.letter->id);
                            EXPECT_EQ(o->pitch, q.pitch);
                        } else {
                            EXPECT_GE(o->pitch, 1);
                            EXPECT_LE(o->pitch, 4);
                        }
                    }
                    break;
                case ExamType::letterType:
                    // The clip follows the enum's value plus 21, so reordering LetterType would
                    // change which clip is expected.
                    EXPECT_EQ(heard[2],
                              "2/0" + std::to_string(static_cast<int>(q.letter->letterType) + 21));
                    EXPECT_EQ(header->TipTxt->text, GameDefine::ToName(q.letter->letterType));
                    break;
                case ExamType::writePos:
                    EXPECT_EQ(heard[2], "2/b03");
                    break;
                default:
                    ADD_FAILURE() << "exam type " << q.examType;
            }
            if (i > 0) {
                EXPECT_NE(q.letter->id, scene->examDatalist[static_cast<size_t>(i) - 1].letter->id);
            }
            // Right and wrong answers take turns, so the next question has to follow after either
            // verdict.
            ASSERT_NO_FATAL_FAILURE(Answer(i % 2 == 0));
            // Emptied after the verdict and before the wait, because the next question's sounds
            // may start during the wait and are checked from position 0.
            Heard();
            Seconds(ExamScene::kNextQuestionDelay);
        }
    }
    // A kind that was never drawn would leave its branch above unchecked, so the four seeds
    // together must bring up all four kinds.
    EXPECT_EQ(typesSeen, (std::set<int>{0, 1, 2, 5}));
}

TEST_F(ExamTest, WrongOptionsGrowWithTheExamsTakenBefore) {
    struct Case {
        int earlier;
        std::set<int> allowed;
    };
    const Case cases[] = {{0, {2, 3}}, {2, {2, 3}}, {3, {3, 4}}, {4, {4}}, {7, {4}}};
    Finish({{"单韵母", 0}});
    for (const Case& c : cases) {
        // The count may vary between calls, so one call proves little. Only values outside the
        // allowed set fail; an allowed value that never turns up does not.
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(c.allowed.count(ExamScene::WrongOptionCount(c.earlier)), 1u) << c.earlier;
        }
        // And through the screen, question by question.
        Progress().ExamReport.StringListClear();
        Progress().ExamReport.IntListClear();
        // Earlier exams count as pairs in ExamReport, so the same type is entered once per exam.
        for (int i = 0; i < c.earlier; ++i) Progress().ExamReport.AddKeyValue("单韵母", 60);
        // ReportList is not emptied between the cases and may raise the cost, so the stars are set
        // far above it.
        Progress().StarNum.SetIntValue(1000);
        ExamScene* scene = OpenExam();
        RunExam(10);
        std::set<int> seen;
        for (const ExamData& q : scene->examDatalist) {
            seen.insert(WrongOptions(q));
            EXPECT_EQ(q.paramLetter.size(), 5u);
        }
        for (int n : seen) EXPECT_EQ(c.allowed.count(n), 1u) << c.earlier << " earlier: " << n;
    }
}

TEST_F(ExamTest, AToneQuestionWithOnlyTheInitialsFinishedAsksForTheLetter) {
    Finish({{"声母", 0}});
    for (uint64_t seed : {5, 6, 7}) {
        engine::Random::Seed(seed);
        Progress().StarNum.SetIntValue(100);
        ExamScene* scene = OpenExam();
        RunExam(10);
        ASSERT_EQ(scene->examDatalist.size(), 10u);
        for (const ExamData& q : scene->examDatalist) {
            // Only initials can be asked here and a tone question never takes one, so no question
            // may be left with the pitch kind.
            EXPECT_NE(q.examType, static_cast<int>(ExamType::pitch));
            EXPECT_EQ(q.letter->letterType, LetterType::声母);
        }
    }
}

TEST_F(ExamTest, ARightAndAWrongAnswerAreJudgedAndMarked) {
    Finish({{"单韵母", 0}});
    Progress().StarNum.SetIntValue(30);
    ExamScene* scene = OpenExam();
    Tap(exam::kExamBtn);
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    EXPECT_EQ(scene->_answerRightAmount, 1);
    std::vector<std::string> heard = Heard();
    EXPECT_TRUE(heard.back() == "2/038" || heard.back() == "2/039") << heard.back();
    EXPECT_EQ(scene->examDatalist[0].result, 1);
    Seconds(ExamScene::kNextQuestionDelay);

    ASSERT_TRUE(AwaitOptions());
    Alphabet* wrong = Options(false).front();
    // Kept before the tap so that the later checks compare by identity: the record, the tile and
    // the header must hold this very letter.
    const LetterPtr chosen = wrong->GetLetter();
    Tap(wrong->gameObject());
    // Judging waits for the tapped tile's own sound to end, hence the clip's length plus a margin.
    Seconds(kClip + 0.1f);
    heard = Heard();
    EXPECT_TRUE(heard.back() == "2/036" || heard.back() == "2/037") << heard.back();
    EXPECT_EQ(scene->_answerRightAmount, 1);
    const ExamData& q = scene->examDatalist[1];
    EXPECT_EQ(q.answerLetter, chosen);
    EXPECT_EQ(q.result, 0);
    EXPECT_EQ(chosen->selectAnswer, 1);
    // The chosen tile a red cross, every right option a green tick; nothing takes touches.
    for (Alphabet* tile : scene->answerPos->GetComponentsInChildren<Alphabet>()) {
        EXPECT_FALSE(tile->canClick());
        const LetterPtr& l = tile->GetLetter();
        const bool cross = tile->gameObject()->FindChild("examResult0") != nullptr;
        const bool tick = tile->gameObject()->FindChild("examResult1") != nullptr;
        // Checked both ways for each tile: a wrong option that was not touched must carry neither
        // mark.
        EXPECT_EQ(cross, l == chosen);
        EXPECT_EQ(tick, l->isAnswer == 1);
    }
    // The header shows the chosen letter with the wrong mark.
    auto* header = scene->_titleObj->GetComponent<ExamItem>();
    ASSERT_NE(header->submisLetterObj(), nullptr);
    EXPECT_EQ(header->submisLetterObj()->GetComponent<Alphabet>()->GetLetter(), chosen);
    EXPECT_TRUE(header->resultFlag->gameObject()->activeSelf());
    EXPECT_EQ(header->resultFlag->sprite, header->flagSpe[0]);
}

TEST_F(ExamTest, OnlyTheFirstOptionTouchedIsJudged) {
    Finish({{"单韵母", 0}});
    Progress().StarNum.SetIntValue(30);
    ExamScene* scene = OpenExam();
    Tap(exam::kExamBtn);
    ASSERT_TRUE(AwaitOptions());
    Alphabet* wrong = Options(false).front();
    Alphabet* right = Options(true).front();
    const LetterPtr first = wrong->GetLetter();
    Tap(wrong->gameObject());
    // While the first one's sound plays, a second option is touched.
    Tap(right->gameObject());
    // Shows that the second touch was refused at once: its sound did not start.
    EXPECT_FALSE(right->playing());
    Seconds(kClip + 0.2f);
    // And a judged question takes no more answers, even one handed in directly.
    scene->JudgeAnswer(right->GetLetter(), 0);
    const ExamData& q = scene->examDatalist[0];
    EXPECT_EQ(q.answerLetter, first);
    EXPECT_EQ(right->GetLetter()->selectAnswer, 0);
    EXPECT_EQ(scene->_answerRightAmount, 0);
    std::vector<std::string> heard = Heard();
    // The prefix 2/03 matches the four verdict clips, 2/036 to 2/039, so one match means one
    // verdict.
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                            [](const std::string& s) { return s.rfind("2/03", 0) == 0; }),
              1);
}

TEST_F(ExamTest, GradesStarsAndTheStoredPairs) {
    struct Case {
        int right;
        int stars;
        const char* verdict;
        int typeValue;
    };
    // Six right is the lowest pass. 9 right earn 9 stars, ten earn 20 instead of 10, and 5 earn
    // none and leave the type's value at 0, though the grade 50 is still stored.
    const Case cases[] = {
        {6, 6, "2/051", 60}, {9, 9, "2/051", 90}, {10, 20, "2/051", 100}, {5, 0, "2/050", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.right) + " right");
        Progress().AlphabetLearnType.StringListClear();
        Progress().AlphabetLearnType.IntListClear();
        // A report left from the last case would raise the cost to 40, more than the 30 stars
        // given below.
        Progress().ReportList.clear();
        Progress().ExamReport.StringListClear();
        Progress().ExamReport.IntListClear();
        Finish({{"单韵母", 0}});
        // Equals the fee, so the stars found after the exam are the reward alone.
        Progress().StarNum.SetIntValue(30);
        EXPECT_EQ(ExamScene::RewardFor(c.right), c.stars);
        ExamScene* scene = OpenExam();
        RunExam(c.right);
        Heard();
        AwaitResult();
        EXPECT_TRUE(Shown("ResultFrame"));
        EXPECT_FALSE(Shown(exam::kBackBtn));
        std::vector<std::string> heard = Heard();
        EXPECT_NE(std::find(heard.begin(), heard.end(), c.verdict), heard.end());
        EXPECT_EQ(Progress().StarNum.DataInt(), c.stars);
        EXPECT_EQ(Progress().AlphabetLearnType.IntList(), std::vector<int32_t>{c.typeValue});
        EXPECT_EQ(Progress().ExamReport.StringList(), std::vector<std::string>{"单韵母"});
        EXPECT_EQ(Progress().ExamReport.IntList(), std::vector<int32_t>{c.right * 10});
        ASSERT_EQ(Progress().ReportList.size(), 1u);
        EXPECT_EQ(Progress().ReportList[0].grade, c.right * 10);
        EXPECT_EQ(Progress().ReportList[0].exam.size(), 10u);
        // The verdict ends: the reward button, then the panel counting up to the new total.
        ASSERT_TRUE(Shown(exam::kPetGameBtn));
        // The counter at the top agrees with the panel all the way: it waits for the count.
        auto top = [] {
            return GameObject::Find(exam::kStarCounter)
                ->FindChild("Num")
                ->GetComponent<engine::Text>()
                ->text;
        };
        // The save already holds the reward at this point, but the counter still shows the 0 left
        // after the fee.
        EXPECT_EQ(top(), "0");
        Tap(exam::kPetGameBtn);
        EXPECT_EQ(scene->addNumTxt->text, std::to_string(c.stars));
        EXPECT_EQ(scene->starNumTxt->text, "0");
        for (int f = 0; f < 150; ++f) {
            Frames(1);
            ASSERT_EQ(top(), scene->starNumTxt->text) << "frame " << f;
        }
        Seconds(0.3f);
        EXPECT_EQ(scene->starNumTxt->text, std::to_string(c.stars));
        EXPECT_EQ(top(), std::to_string(c.stars));
        EXPECT_TRUE(Shown(exam::kEndBtn));
    }
}

TEST_F(ExamTest, BackHidesFromTheLastJudgedAnswerSoTheResultCannotBeLost) {
    Finish({{"单韵母", 0}});
    Progress().StarNum.SetIntValue(30);
    OpenExam();
    Tap(exam::kExamBtn);
    // Nine by the helper, the tenth by hand, so that the test can stop between the last verdict
    // and the result.
    for (int i = 0; i < 9; ++i) ASSERT_NO_FATAL_FAILURE(Answer(true));
    ASSERT_TRUE(AwaitOptions());
    EXPECT_TRUE(Shown(exam::kBackBtn));
    // Measured while the button still shows, because Find cannot give its place once it is hidden.
    const engine::Vector2 back =
        engine::PlayScript::ScreenCentreOf(GameObject::Find(exam::kBackBtn));
    Tap(Options(true).front()->gameObject());
    Seconds(kClip + 0.1f);
    // Judged: the way out is gone at once, long before the result.
    EXPECT_FALSE(Shown(exam::kBackBtn));
    // Taps the bare spot where Back was: this must neither leave the scene nor bring up the leave
    // panel.
    TapAt(back);
    Frames(3);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "exam");
    EXPECT_FALSE(Shown(exam::kLeaveTip));
    AwaitResult();
    EXPECT_TRUE(Shown("ResultFrame"));
    ASSERT_EQ(Progress().ReportList.size(), 1u);
    EXPECT_EQ(Progress().ReportList[0].grade, 100);
}

TEST_F(ExamTest, BackDuringTheExamAsksFirst) {
    struct Case {
        bool leave;
        const char* scene;
    };
    for (Case c : {Case{false, "exam"}, Case{true, "hall"}}) {
        SCOPED_TRACE(c.leave ? "leave" : "stay");
        Progress().AlphabetLearnType.StringListClear();
        Progress().AlphabetLearnType.IntListClear();
        Progress().ReportList.clear();
        Finish({{"单韵母", 0}});
        // Pays the fee of 30 and leaves 5 on both ways through. A report kept from the first round
        // would raise the fee to 40, which is why the lists are emptied above.
        Progress().StarNum.SetIntValue(35);
        ExamScene* scene = OpenExam();
        Tap(exam::kExamBtn);
        ASSERT_NO_FATAL_FAILURE(Answer(true));
        ASSERT_NO_FATAL_FAILURE(Answer(false));
        Heard();
        Tap(exam::kBackBtn);
        // Still in the exam, with the question shown and said.
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "exam");
        EXPECT_TRUE(Shown(exam::kLeaveTip));
        EXPECT_EQ(scene->leaveTipObj->FindChild("Question")->GetComponent<engine::Text>()->text,
                  "要离开考试吗？");
        EXPECT_EQ(Heard(), std::vector<std::string>{ExamScene::kLeaveClip});
        // While it asks, the exam stands still: no next question, nothing more said.
        const size_t asked = scene->examDatalist.size();
        Seconds(10);
        EXPECT_EQ(scene->examDatalist.size(), asked);
        EXPECT_TRUE(Heard().empty());
        Tap(c.leave ? exam::kLeaveBtn : exam::kStayBtn);
        Frames(3);
        EXPECT_EQ(engine::SceneManager::activeSceneName(), c.scene);
        EXPECT_EQ(Progress().StarNum.DataInt(), 5);
        if (c.leave) {
            // Left as before: the fee stays spent and no report is stored.
            EXPECT_TRUE(Progress().ReportList.empty());
            continue;
        }
        EXPECT_FALSE(Shown(exam::kLeaveTip));
        // With one right and one wrong already given, eight more right ones make 9 of 10, the
        // grade of 90 below.
        for (int i = 2; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(Answer(true));
        AwaitResult();
        ASSERT_EQ(Progress().ReportList.size(), 1u);
        EXPECT_EQ(Progress().ReportList[0].grade, 90);
    }
    // On the front page Back leaves at once.
    OpenExam();
    Tap(exam::kBackBtn);
    Frames(3);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "hall");
}

TEST_F(ExamTest, TheEndButtonLeadsToTheRunnerGameWithAPetElseToTheHall) {
    struct Case {
        const char* pet;
        const char* scene;
    };
    for (Case c : {Case{"cat", "petGame"}, Case{"", "hall"}}) {
        Progress().PetName.ChangeValue(std::string(c.pet));
        Progress().AlphabetLearnType.StringListClear();
        Progress().AlphabetLearnType.IntListClear();
        Finish({{"单韵母", 0}});
        // ReportList keeps the first round's report, so the second exam costs 40; 1000 covers
        // either.
        Progress().StarNum.SetIntValue(1000);
        OpenExam();
        RunExam(7);
        AwaitResult();
        Tap(exam::kPetGameBtn);
        Seconds(1);
        Tap(exam::kEndBtn);
        Frames(3);
        EXPECT_EQ(engine::SceneManager::activeSceneName(), c.scene);
    }
}

TEST_F(ExamTest, TheExamTimeIsWrittenYearMonthDayHourMinute) {
    struct Case {
        int year, month, day, hour, minute;
        const char* text;
    };
    // The cases cover one-digit fields, which gain a leading zero, the last minute of a year, and
    // midnight as 00:00.
    for (Case c : {Case{2026, 1, 5, 9, 7, "2026/01/05 09:07"},
                   Case{1999, 12, 31, 23, 59, "1999/12/31 23:59"},
                   Case{2030, 6, 15, 0, 0, "2030/06/15 00:00"}}) {
        std::tm t{};
        // std::tm counts years from 1900 and months from 0, so January 2026 goes in as 126 and 0.
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        EXPECT_EQ(ExamScene::FormatExamTime(t), c.text);
    }
}

TEST_F(ExamTest, PagingThroughOneAndThreeReports) {
    Finish({{"单韵母", 80}});
    Progress().ReportList.push_back(MadeReport(80));
    ExamScene* scene = OpenExam();
    Tap(exam::kAllReportBtn);
    EXPECT_TRUE(Shown("ReportFrame"));
    // One report is both the first and the last, so neither arrow has anywhere to go.
    EXPECT_FALSE(ButtonNamed(exam::kReportLeftBtn)->interactable);
    EXPECT_FALSE(ButtonNamed(exam::kReportRightBtn)->interactable);
    Tap(exam::kReportBackBtn);
    EXPECT_TRUE(Shown("FrontFrame"));

    Progress().ReportList.push_back(MadeReport(90));
    Progress().ReportList.push_back(MadeReport(100));
    scene = OpenExam();
    Tap(exam::kAllReportBtn);
    // Looks the report object up afresh on each call, as turning a page may put a new one in its
    // place.
    auto shownGrade = [&] {
        return scene->_showReportObj->GetComponent<ExamReportItem>()->gradeTxt->text;
    };
    struct Step {
        const char* tap;
        const char* grade;
        bool left, right;
    };
    // Opens on the newest report, and left goes towards older ones. A further tap on left at grade
    // 80 changes nothing, as the arrow is off there.
    const Step steps[] = {{nullptr, "100", true, false},
                          {exam::kReportLeftBtn, "90", true, true},
                          {exam::kReportLeftBtn, "80", false, true},
                          {exam::kReportLeftBtn, "80", false, true},
                          {exam::kReportRightBtn, "90", true, true}};
    for (const Step& s : steps) {
        if (s.tap) Tap(s.tap);
        Frames(1);
        EXPECT_EQ(shownGrade(), s.grade);
        EXPECT_EQ(ButtonNamed(exam::kReportLeftBtn)->interactable, s.left) << s.grade;
        EXPECT_EQ(ButtonNamed(exam::kReportRightBtn)->interactable, s.right) << s.grade;
    }
    EXPECT_EQ(GameObject::FindAll("examReport").size(), 1u);
    // The last report alone: no paging.
    Tap(exam::kReportBackBtn);
    Tap(exam::kLastReportBtn);
    Frames(1);
    EXPECT_EQ(shownGrade(), "100");
    EXPECT_FALSE(ButtonNamed(exam::kReportLeftBtn)->interactable);
    EXPECT_FALSE(ButtonNamed(exam::kReportRightBtn)->interactable);
    // Two openings of the whole list and one of the last report: each asks for an ad, paging does
    // not.
    EXPECT_EQ(FakeActivity::adRequests, 3);
}

TEST_F(ExamTest, AReportRowShowsTheChosenOptionInBlue) {
    Finish({{"单韵母", 80}});
    Progress().ReportList.push_back(MadeReport(100));
    ExamScene* scene = OpenExam();
    Tap(exam::kLastReportBtn);
    auto* report = scene->_showReportObj->GetComponent<ExamReportItem>();
    ASSERT_EQ(report->rowCount(), 10);
    auto* row = report->grid->child(0)->GetComponent<ExamItem>();
    EXPECT_EQ(row->IndexTxt->text, "1.");
    EXPECT_EQ(row->resultFlag->sprite, row->flagSpe[1]);
    // MadeReport marks option 0 as chosen in each row, so child 0 should be tinted and child 1
    // not.
    Alphabet* chosen = row->answerGride->child(0)->GetComponentsInChildren<Alphabet>().front();
    Alphabet* other = row->answerGride->child(1)->GetComponentsInChildren<Alphabet>().front();
    ASSERT_NE(chosen, nullptr);
    ASSERT_NE(other, nullptr);
    auto rgb = [](Alphabet* tile) {
        Color c = tile->container()->child(0)->child(0)->GetComponent<engine::Image>()->color;
        return std::vector<float>{c.r, c.g, c.b};
    };
    EXPECT_EQ(rgb(chosen), (std::vector<float>{0, 0, 1}));
    EXPECT_NE(rgb(other), (std::vector<float>{0, 0, 1}));
}

TEST_F(ExamTest, AReportLightsOneStarPerTwentyPointsAndAllFiveAtAHundred) {
    Finish({{"单韵母", 80}});
    Progress().ReportList.push_back(MadeReport(100));
    ExamScene* scene = OpenExam();
    Tap(exam::kLastReportBtn);
    auto* report = scene->_showReportObj->GetComponent<ExamReportItem>();
    GameObject* stars = report->gradeStars.get();
    ASSERT_NE(stars, nullptr);
    ASSERT_EQ(stars->childCount(), 5);
    auto colours = [&] {
        std::vector<Color> out;
        for (int i = 0; i < stars->childCount(); ++i)
            out.push_back(stars->child(i)->GetComponent<engine::Image>()->color);
        return out;
    };
    // A report of grade 0 gives the unlit colour, so the test need not know its value.
    report->SetReportData(MadeReport(0));
    const Color unlit = colours()[0];
    // Whole twenties count: 59 gives 2 and 99 gives 4, and the fifth star needs the full 100.
    const struct {
        int grade, lit;
    } cases[] = {{0, 0}, {19, 0}, {20, 1}, {59, 2}, {99, 4}, {100, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE("grade " + std::to_string(c.grade));
        report->SetReportData(MadeReport(c.grade));
        std::vector<Color> shown = colours();
        // Stars light in child order without gaps: grade 59 needs stars 1 and 2 lit and 3 to 5
        // unlit.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(shown[i] != unlit, i < c.lit) << "star " << i + 1;
    }
}

TEST_F(ExamTest, StoredRowsThatCannotBeDrawnAreSkippedAndTheSaveIsLeftAsItWas) {
    Finish({{"单韵母", 80}});
    ExamReportData r = MadeReport(70);
    r.exam[1].examType = 3;                         // a word question: never asked
    r.exam[3].letter = std::make_shared<Letter>();  // a letter with every field missing
    r.exam[5].answerLetter.reset();                 // no chosen answer
    r.exam[6].paramLetter[2]->sprite = {"99"};      // a picture that does not exist
    r.exam[8].examType = 42;
    Progress().ReportList.push_back(r);
    // Saved before the snapshot, so any later difference comes from showing the report.
    Progress().AddAllData();
    Progress().Save();
    const std::string before = SaveDocument::Write(Progress());
    ExamScene* scene = OpenExam();
    Tap(exam::kLastReportBtn);
    ASSERT_TRUE(Shown("ReportFrame"));
    // Rows 1, 3, 5, 6 and 8 were spoiled, which leaves 10 - 5 = 5 to draw.
    EXPECT_EQ(scene->_showReportObj->GetComponent<ExamReportItem>()->rowCount(), 5);
    EXPECT_EQ(LoggedCount("not shown"), 5);
    Tap(exam::kReportBackBtn);
    Tap(exam::kAllReportBtn);
    EXPECT_EQ(LoggedCount("not shown"), 10);  // one line per row each time it is drawn
    Progress().Save();
    // Skipping only affects the view: the spoiled rows must still be in the save, unchanged.
    EXPECT_EQ(SaveDocument::Write(Progress()), before);
}

}  // namespace
}  // namespace exam_test
