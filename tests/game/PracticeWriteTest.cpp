// The practice kind write: end to end, the app binary traces a letter through a play script on
// a prepared data folder (the stars and the practice record stored afterwards read back); and
// in the app's world, where it is asked, the stars of its passes under the day's cap and its
// misses in the review record.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "game/practice/WriteKind.h"
#include "game/save/AllGameData.h"
#include "game/save/PracticeBook.h"
#include "game/save/PracticeStore.h"
#include "tests/game/AppRun.h"
#include "tests/game/PracticeFixture.h"

namespace {

class PracticeWriteTest : public game_test::AppRunTest<> {};

TEST_F(PracticeWriteTest, EachRoundPaysAStarAPassAndFilesTheLetter) {
    AllGameData data;
    data.AddAllData();
    data.AlphabetLearn.AddKeyValue("31", 1);
    data.LastLearnLetter.SetIntValue(31);
    data.StarNum.SetIntValue(5);
    ASSERT_FALSE(StoreProgress(data).empty());
    ASSERT_EQ(RunApp("practice_write.play", "--seed 3 --seconds 600 --trace"), 0) << output_;
    EXPECT_EQ(Stored().StarNum.DataInt(), 11);

    engine::PlayerPrefs::ResetForTests();
    engine::PlayerPrefs::Open(DataDir());
    practice::PracticeBook book;
    std::string why;
    const std::string text = engine::PlayerPrefs::GetString(practice::kStoreKey);
    engine::PlayerPrefs::ResetForTests();
    ASSERT_TRUE(practice::PracticeBook::FromJson(text, book, why)) << why << ": " << text;
    const practice::ReviewEntry* a = book.Find({31, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tries, 2);
    EXPECT_EQ(a->right, 2);
    EXPECT_EQ(book.starsToday(practice::Today()), 6);
}

// ---- in the app's world: the practice screen and the exam's short round -------------------

// Noon of a fixed day, the clock of the practice record here.
std::time_t Noon() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

using engine::GameObject;

class PracticeWriteScreenTest : public practice_test::PracticeWorld {
  protected:
    void SetUp() override {
        PracticeWorld::SetUp();
        practice::Now = [] { return Noon(); };
        trace::StrokeBook::ResetShared();
        practice::RegisterWriteKind();
        for (const char* name : {"trace/write", "trace/praise1", "trace/praise2", "trace/praise3",
                                 "game/trace_miss", "game/write1"}) {
            engine::Resources::RegisterClip(name, practice_test::kClip);
        }
    }
    void TearDown() override {
        practice::UnregisterKind("write");
        practice::Now = [] { return std::time(nullptr); };
        trace::StrokeBook::ResetShared();
        PracticeWorld::TearDown();
    }

    TraceRound* Tracing() const {
        const auto* q =
            round_ ? dynamic_cast<const practice::WriteQuestion*>(round_->question()) : nullptr;
        return q ? q->round() : nullptr;
    }
    // Waits (up to 10 s) until the tracing round takes a stroke.
    bool UntilWaiting() {
        for (int i = 0; i < 600; ++i) {
            TraceRound* r = Tracing();
            if (r && r->phase() == TraceRound::Phase::Waiting && r->CurrentStroke()) return true;
            Frames(1);
        }
        return false;
    }
    // Drags along the stroke that waits, offset grid heights beside it, a few points a frame.
    void TraceStroke(float offset = 0) {
        ASSERT_TRUE(UntilWaiting());
        const std::vector<engine::Vector2> path = Tracing()->StrokeOnScreen(offset);
        ASSERT_FALSE(path.empty());
        using engine::InputEvent;
        engine::Input::Push({InputEvent::Type::PointerDown, path.front()});
        for (size_t i = 1; i < path.size(); ++i) {
            engine::Input::Push({InputEvent::Type::PointerMove, path[i]});
            if (i % 3 == 0) Frames(1);
        }
        engine::Input::Push({InputEvent::Type::PointerUp, path.back()});
        Frames(1);
    }
    // Traces every stroke of the pass that waits, on the path.
    void TracePass() {
        ASSERT_TRUE(UntilWaiting());
        const int pass = Tracing()->pass();
        while (Tracing() && Tracing()->pass() == pass &&
               Tracing()->phase() == TraceRound::Phase::Waiting) {
            ASSERT_NO_FATAL_FAILURE(TraceStroke());
        }
    }
    // Lets the round's praise, the answer's cheer and the pause before the next question run.
    static void AfterRound() { Seconds(4.0f); }
};

TEST_F(PracticeWriteScreenTest, TheExamsShortRoundNeverAsksWritingThePracticeScreenDoes) {
    Learn({31, 32, 33});
    // Asked for, and the only letters' every item fresh: still not in the short round.
    practice::PracticeRound::nextKind = "write";
    bool done = false;
    round_ = practice::OpenOverlay([&done] { done = true; });
    ASSERT_NE(round_, nullptr);
    for (int i = 0; i < practice::PracticeRound::kQuestions; ++i) {
        ASSERT_TRUE(AwaitQuestion());
        EXPECT_NE(round_->kindName(), "write");
        ASSERT_NO_FATAL_FAILURE(Answer(true));
        Seconds(3.0f);
    }
    Seconds(1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(std::any_of(lines_.begin(), lines_.end(), [](const std::string& l) {
        return l == "practice: no question of kind \"write\" can be asked now";
    }));

    // The practice screen asks it: the letter on the round's stage, its name after 写一写.
    practice::PracticeRound::nextKind = "write";
    OpenPractice();
    ASSERT_TRUE(AwaitQuestion());
    EXPECT_EQ(round_->kindName(), "write");
    ASSERT_NE(Tracing(), nullptr);
    EXPECT_EQ(Tracing()->gameObject()->parent(), round_->Stage());
    const std::vector<std::string> prompt = round_->question()->Prompt();
    ASSERT_EQ(prompt.size(), 2u);
    EXPECT_EQ(prompt[0], "trace/write");
    EXPECT_EQ(prompt[1], std::to_string(Tracing()->letter()->id) + "-0");
    // The card of the grid stays below the row of question dots.
    auto top = [](GameObject* go) {
        engine::Rect r = go->transform()->rect();
        return go->transform()->LocalToWorld().Apply({r.x, r.y + r.height}).y;
    };
    auto bottom = [](GameObject* go) {
        engine::Rect r = go->transform()->rect();
        return go->transform()->LocalToWorld().Apply({r.x, r.y}).y;
    };
    GameObject* card = GameObject::Find("TraceCard");
    GameObject* dots = GameObject::Find("Dots");
    ASSERT_TRUE(card && dots);
    EXPECT_LT(top(card), bottom(dots));
}

TEST_F(PracticeWriteScreenTest, AStarAPassWithinTheDaysCapAndManyMissesBringTheLetterBackSooner) {
    Learn({31});
    const int64_t today = practice::Today();
    practice::PracticeBook book;
    for (int i = 0; i < practice::kDailyStars - 2; ++i) book.TakeStar(today);
    practice::SaveBook(book);
    Progress().StarNum.SetIntValue(0);

    // A clean round: two passes paid, the day's stars are then all paid; filed once, up a box.
    practice::PracticeRound::nextKind = "write";
    OpenPractice();
    ASSERT_TRUE(AwaitQuestion());
    ASSERT_EQ(round_->kindName(), "write");
    ASSERT_NO_FATAL_FAILURE(TracePass());
    EXPECT_EQ(Progress().StarNum.DataInt(), 1);
    ASSERT_NO_FATAL_FAILURE(TracePass());
    ASSERT_NO_FATAL_FAILURE(TracePass());
    AfterRound();
    EXPECT_EQ(Progress().StarNum.DataInt(), 2);
    EXPECT_EQ(practice::LoadBook().starsToday(today), practice::kDailyStars);
    const practice::PracticeBook filed = practice::LoadBook();
    const practice::ReviewEntry* a = filed.Find({31, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tries, 1);
    EXPECT_EQ(a->box, 2);
    EXPECT_EQ(a->due, today + 1);

    // The screen again, three slips on the way: down a box, due again today.
    practice::PracticeRound::nextKind = "write";
    GameSceneManager::Instance->ChengeScene(GameDefine::SceneType::hall);
    Frames(2);
    OpenPractice();
    ASSERT_TRUE(UntilWaiting());
    ASSERT_EQ(round_->kindName(), "write");
    for (float beside : {0.6f, -0.6f}) ASSERT_NO_FATAL_FAILURE(TraceStroke(beside));
    ASSERT_NO_FATAL_FAILURE(TracePass());
    ASSERT_NO_FATAL_FAILURE(TraceStroke(0.6f));
    ASSERT_NO_FATAL_FAILURE(TracePass());
    ASSERT_NO_FATAL_FAILURE(TracePass());
    AfterRound();
    EXPECT_EQ(Progress().StarNum.DataInt(), 2);  // nothing more today
    const practice::PracticeBook after = practice::LoadBook();
    a = after.Find({31, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tries, 2);
    EXPECT_EQ(a->right, 2);
    EXPECT_EQ(a->box, 1);
    EXPECT_EQ(a->due, today);
}

}  // namespace
