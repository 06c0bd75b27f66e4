// The practice screen driven as a child drives it: a round of five, what a right and a wrong
// answer do, the ear button, Back at any moment, the day's star cap and exam misses.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/PlayerPrefs.h"
#include "tests/game/PracticeFixture.h"

namespace practice_test {
namespace {

using practice::ItemKey;

class PracticeScreenTest : public PracticeWorld {
  protected:
    static bool HeardAny(const std::vector<std::string>& heard, const std::string& name) {
        return std::find(heard.begin(), heard.end(), name) != heard.end();
    }
    // Lets the answer's sounds and the pause before the next question run out.
    static void AfterAnswer() { Seconds(3.0f); }
};

TEST_F(PracticeScreenTest, ARoundIsFiveQuestionsEachSpokenAndFiledThenAnotherRoundIsOffered) {
    Learn({31, 32, 33, 34, 1, 2, 3});
    Progress().StarNum.SetIntValue(4);
    OpenPractice();
    for (int i = 0; i < practice::PracticeRound::kQuestions; ++i) {
        ASSERT_TRUE(AwaitQuestion());
        const std::vector<std::string> prompt = round_->question()->Prompt();
        // The question was heard before it took an answer.
        std::vector<std::string> heard = Heard();
        ASSERT_GE(heard.size(), prompt.size());
        EXPECT_TRUE(std::equal(prompt.begin(), prompt.end(), heard.end() - prompt.size()));
        ASSERT_NO_FATAL_FAILURE(Answer(true));
        AfterAnswer();
    }
    Seconds(1);
    EXPECT_TRUE(round_->finished());
    EXPECT_TRUE(HeardAny(Heard(), "practice/done"));
    EXPECT_TRUE(round_->AgainBtn->activeInHierarchy());
    EXPECT_EQ(Progress().StarNum.DataInt(), 9);
    // Five different items, each moved up from box 1 to 2.
    const practice::PracticeBook book = practice::LoadBook();
    ASSERT_EQ(book.entries().size(), 5u);
    for (const auto& [item, e] : book.entries()) {
        EXPECT_EQ(e.box, 2);
        EXPECT_EQ(e.tries, 1);
    }
    Tap(practice::kAgainBtn);
    EXPECT_TRUE(AwaitQuestion());
    EXPECT_EQ(round_->asked(), 1);
}

TEST_F(PracticeScreenTest, AWrongAnswerSaysAgainPlaysTheClipShowsTheRightOptionAndPaysNothing) {
    Learn({31, 32, 33});
    practice::PracticeRound::nextKind = "tone";
    OpenPractice();
    ASSERT_TRUE(AwaitQuestion());
    EXPECT_EQ(round_->kindName(), "tone");
    const ItemKey item = round_->question()->item;
    const std::string clip = std::to_string(item.id) + "-" + std::to_string(item.tone);
    GameObject* right = round_->question()->ScriptTarget(true);
    Heard();
    ASSERT_NO_FATAL_FAILURE(Answer(false));
    Seconds(0.5f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"practice/again", clip}));
    EXPECT_EQ(right->GetComponent<engine::Image>()->color, practice::kRightColor);
    EXPECT_EQ(Progress().StarNum.DataInt(), 0);
    EXPECT_EQ(round_->book().Find(item)->box, 1);
    EXPECT_EQ(round_->book().Find(item)->right, 0);
    // The question takes no second answer.
    EXPECT_EQ(round_->question()->ScriptTarget(true), nullptr);
    Tap(right);
    EXPECT_EQ(Progress().StarNum.DataInt(), 0);
    EXPECT_EQ(round_->book().Find(item)->tries, 1);
}

TEST_F(PracticeScreenTest, TheEarSpeaksTheQuestionAgainAndTouchesBeforeItIsHeardDoNothing) {
    Learn({31, 32, 33});
    practice::PracticeRound::nextKind = "letter";
    OpenPractice();
    Frames(2);
    ASSERT_NE(round_->question(), nullptr);
    // Mid-prompt the options are not out yet: a touch where they will be does nothing.
    EXPECT_FALSE(round_->question()->Answerable());
    TapAt(engine::PlayScript::ScreenCentreOf(round_->OptionSlot(0)));
    EXPECT_EQ(round_->book().entries().size(), 0u);
    ASSERT_TRUE(AwaitQuestion());
    Heard();
    Tap(practice::kListenBtn);
    Seconds(1);
    EXPECT_EQ(Heard(), round_->question()->Prompt());
    // Touched over and over, the ear starts the question afresh each time, never twice at once.
    for (int i = 0; i < 5; ++i) Tap(practice::kListenBtn);
    Seconds(1);
    const std::vector<std::string> heard = Heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), round_->question()->Prompt().back()), 1);
    EXPECT_TRUE(round_->question()->Answerable());
}

TEST_F(PracticeScreenTest, BackAtAnyMomentGoesToTheHallAndKeepsTheStarsEarned) {
    Learn({31, 32, 33});
    Progress().StarNum.SetIntValue(2);
    OpenPractice();
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    Frames(3);  // the star is still flying
    EXPECT_EQ(Progress().StarNum.DataInt(), 3);
    Tap(practice::kBackBtn);
    Frames(3);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "hall");
    Heard();
    Seconds(3);
    for (const std::string& s : Heard()) EXPECT_EQ(s.rfind("practice/", 0), std::string::npos);
    EXPECT_EQ(Progress().StarNum.DataInt(), 3);
    EXPECT_EQ(StoredStars(), 3);
    EXPECT_EQ(practice::LoadBook().entries().size(), 1u);
}

TEST_F(PracticeScreenTest, TwentyStarsADayAtMostHoweverManyRightAnswers) {
    Learn({31, 32, 33, 34, 35, 36});
    practice::PracticeBook book;
    for (int i = 0; i < practice::kDailyStars - 1; ++i) book.TakeStar(practice::Today());
    practice::SaveBook(book);
    OpenPractice();
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    AfterAnswer();
    EXPECT_EQ(Progress().StarNum.DataInt(), 1);
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    AfterAnswer();
    EXPECT_EQ(Progress().StarNum.DataInt(), 1);  // the cap: filed, but no star
    EXPECT_EQ(round_->book().entries().size(), 2u);
    EXPECT_FALSE(round_->starsLeftToday());
}

TEST_F(PracticeScreenTest, ExamMissesComeFirstInBoxOneWhenTheScreenOpensAndCountOnce) {
    Learn({31, 32, 33, 34, 35, 36});
    practice::PracticeBook book;
    // Settled in box 5 yesterday: not due for two weeks.
    for (int i = 0; i < 4; ++i) book.Record({34, 3}, {true, 0}, practice::Today() - 1);
    practice::SaveBook(book);
    ExamReportData report;
    report.examTime = "2026/12/01 10:00";
    ExamData miss;
    miss.examType = static_cast<int>(GameDefine::ExamType::pitch);
    miss.letter = catalogue_->GetLetter(34);
    miss.pitch = 3;
    miss.result = 0;
    report.exam.push_back(miss);
    Progress().ReportList.push_back(report);
    practice::PracticeRound::nextKind = "tone";
    OpenPractice();
    ASSERT_TRUE(AwaitQuestion());
    EXPECT_EQ(round_->book().Find({34, 3})->box, 1);
    EXPECT_EQ(round_->question()->item, (ItemKey{34, 3}));
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    AfterAnswer();
    EXPECT_EQ(round_->book().Find({34, 3})->box, 2);
    Tap(practice::kBackBtn);
    Frames(3);
    OpenPractice();
    Frames(2);
    EXPECT_EQ(round_->book().Find({34, 3})->box, 2);
}

TEST_F(PracticeScreenTest, WithNothingLearnedTheScreenSaysSoAndAsksNothing) {
    OpenPractice();
    Seconds(1);
    EXPECT_EQ(round_->question(), nullptr);
    EXPECT_FALSE(round_->HasQuestions());
    EXPECT_TRUE(HeardAny(Heard(), "practice/locked"));
}

TEST_F(PracticeScreenTest, AForcedKindThatCannotBeAskedGivesWayToAnother) {
    Learn({31, 32});  // two letters: no letter question
    practice::PracticeRound::nextKind = "letter";
    OpenPractice();
    ASSERT_TRUE(AwaitQuestion());
    EXPECT_NE(round_->kindName(), "letter");
    EXPECT_TRUE(std::any_of(lines_.begin(), lines_.end(), [](const std::string& l) {
        return l == "practice: no question of kind \"letter\" can be asked now";
    }));
}

}  // namespace
}  // namespace practice_test
