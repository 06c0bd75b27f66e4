// The tracing round driven by a finger: strokes in order, misses and the help stroke, the
// three passes with their fading guides, stars, the ink under the finger, and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PlayScript.h"
#include "game/widgets/TraceRound.h"
#include "tests/game/WidgetWorld.h"

namespace {

using engine::GameObject;
using engine::Vector2;

constexpr int kL = 8;    // one stroke
constexpr int kAi = 41;  // a (two strokes), then i (stem and dot)

class TraceRoundTest : public game_test::WidgetWorld {
  protected:
    void SetUp() override {
        WidgetWorld::SetUp();
        trace::StrokeBook::ResetShared();
        MakeCanvas();
        AddServices();
        RegisterClips({"trace/praise1", "trace/praise2", "trace/praise3"}, 0.5f);
        RegisterClips({"game/trace_miss", "game/write1", "game/Gold"}, 0.2f);
        Step(2);
        HearSounds();
    }
    void TearDown() override {
        trace::StrokeBook::ResetShared();
        WidgetWorld::TearDown();
    }

    TraceRound* Open(int id) {
        LetterPtr letter = catalogue_->GetLetter(id);
        EXPECT_NE(letter, nullptr);
        round_ = TraceRound::Open(canvas_, letter);
        round_->onPass = [this](const TraceRound::PassResult& r) {
            passes_.push_back(r);
            return paying_;
        };
        round_->onEnd = [this](const TraceRound::Summary& s) { ends_.push_back(s); };
        round_->onBack = [this] { ++backs_; };
        Step(1);
        return round_;
    }

    // Drags along the current stroke (shifted by offset grid pixels, or run backwards),
    // several touch points a frame, as a finger does.
    void Trace(Vector2 offset = {}, bool backwards = false, float share = 1) {
        const trace::Stroke* s = round_->CurrentStroke();
        ASSERT_NE(s, nullptr);
        std::vector<Vector2> path;
        for (float a = 0; a < s->length() * share; a += 5) path.push_back(s->At(a) + offset);
        path.push_back(s->At(s->length() * share) + offset);
        if (backwards) path.assign(path.rbegin(), path.rend());
        using engine::InputEvent;
        engine::Input::Push({InputEvent::Type::PointerDown, round_->FrameToScreen(path[0])});
        for (size_t i = 1; i < path.size(); ++i) {
            engine::Input::Push({InputEvent::Type::PointerMove, round_->FrameToScreen(path[i])});
            if (i % 3 == 0) Step();
        }
        engine::Input::Push({InputEvent::Type::PointerUp, round_->FrameToScreen(path.back())});
        Step();
    }
    // Runs frames until the round waits for a finger again (or the time is up).
    bool UntilWaiting(float seconds = 10) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (round_->phase() == TraceRound::Phase::Waiting ||
                round_->phase() == TraceRound::Phase::Done)
                return true;
            Step();
        }
        return false;
    }
    // Traces every stroke of the letter once, exactly.
    void TracePass() {
        const int pass = round_->pass();
        while (round_->pass() == pass && round_->phase() == TraceRound::Phase::Waiting) {
            Trace();
        }
        ASSERT_TRUE(UntilWaiting());
    }
    bool Shown(const std::string& name) const {
        GameObject* go = round_->gameObject()->FindChild(name);
        if (!go) {
            for (const auto& child : round_->gameObject()->children()) {
                if (GameObject* found = child->FindChild(name)) go = found;
            }
        }
        return go && go->activeInHierarchy();
    }
    int Heard(const std::string& name) const {
        return static_cast<int>(std::count(heard_.begin(), heard_.end(), name));
    }

    TraceRound* round_ = nullptr;
    bool paying_ = true;
    std::vector<TraceRound::PassResult> passes_;
    std::vector<TraceRound::Summary> ends_;
    int backs_ = 0;
};

TEST_F(TraceRoundTest, ThreePassesPictureByPictureWithFadingGuides) {
    Open(kAi);
    EXPECT_EQ(Heard("41-0"), 1);  // the letter's name at the start
    GameObject* letter = engine::GameObject::Find("TraceLetter");
    ASSERT_NE(letter, nullptr);
    GameObject* guideA = letter->FindChild("Guide1");
    GameObject* dotsA = letter->FindChild("Dots1");
    ASSERT_TRUE(guideA && dotsA);
    for (int pass = 1; pass <= TraceRound::kPasses; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        EXPECT_EQ(round_->pass(), pass);
        // The grey letter, then the dots, then only the lines.
        EXPECT_EQ(guideA->activeSelf(), pass == 1);
        EXPECT_EQ(dotsA->activeSelf(), pass == 2);
        EXPECT_EQ(letter->FindChild("Arrow")->activeSelf(), pass < 3);
        // The start dot in every pass: on the lines alone it says where the letter goes.
        EXPECT_TRUE(letter->FindChild("StartDot")->activeSelf());
        // a's two strokes, then i's stem and its dot (a tap), left to right.
        EXPECT_EQ(round_->picture(), 0);
        Trace();
        Trace();
        EXPECT_EQ(round_->picture(), 1);
        EXPECT_EQ(round_->stroke(), 0);
        Trace();
        ASSERT_TRUE(round_->CurrentStroke() && round_->CurrentStroke()->dot());
        Trace();
        EXPECT_EQ(round_->phase(), TraceRound::Phase::Praising);
        EXPECT_EQ(Heard("trace/praise" + std::to_string(pass)), 1);
        ASSERT_TRUE(UntilWaiting());
    }
    ASSERT_EQ(passes_.size(), 3u);
    for (const auto& p : passes_) EXPECT_EQ(p.misses + p.helps, 0);
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_EQ(ends_[0].stars, 3);
    EXPECT_EQ(Heard("game/Gold"), 3);
    EXPECT_EQ(round_->phase(), TraceRound::Phase::Done);
}

TEST_F(TraceRoundTest, MissesFadeAndTheThirdDrawsTheStrokeForTheChild) {
    Open(kL);
    const Vector2 beside{trace::kGridHeight / 2, 0};
    // Beside the stem, from the wrong end, and stopped halfway: each a miss.
    Trace(beside);
    EXPECT_EQ(round_->phase(), TraceRound::Phase::Fading);
    EXPECT_GT(round_->inkShown(), 0u);
    ASSERT_TRUE(UntilWaiting());
    EXPECT_EQ(round_->inkShown(), 0u);  // the missed ink faded away
    EXPECT_EQ(round_->strokeMisses(), 1);
    Trace({}, true);
    ASSERT_TRUE(UntilWaiting());
    EXPECT_EQ(round_->lastJudgement().verdict, trace::Verdict::FarStart);
    Trace({}, false, 0.5f);
    EXPECT_EQ(round_->lastJudgement().verdict, trace::Verdict::TooShort);
    EXPECT_EQ(Heard("game/trace_miss"), 3);
    // After the third miss the stroke is drawn slowly, then the pass is done.
    for (int i = 0; i < 60 && round_->phase() != TraceRound::Phase::Helping; ++i) Step();
    EXPECT_EQ(round_->phase(), TraceRound::Phase::Helping);
    EXPECT_EQ(round_->helps(), 1);
    Step(30);
    EXPECT_EQ(round_->phase(), TraceRound::Phase::Helping);  // slowly: not done in half a second
    ASSERT_TRUE(UntilWaiting());
    ASSERT_EQ(passes_.size(), 1u);
    EXPECT_EQ(passes_[0].misses, 3);
    EXPECT_EQ(passes_[0].helps, 1);
    EXPECT_EQ(round_->pass(), 2);
    // Touches while the help is drawn are not taken as strokes.
    EXPECT_EQ(round_->misses(), 3);
}

// A stroke cut by a dialog over the screen (the quit dialog on the back key) is forgotten when
// the finger lifts under the dialog: no miss, no sound, no ink; the stroke waits again.
TEST_F(TraceRoundTest, AStrokeLiftedUnderADialogIsForgottenNotMissed) {
    Open(kL);
    const trace::Stroke* s = round_->CurrentStroke();
    ASSERT_NE(s, nullptr);
    using engine::InputEvent;
    engine::Input::Push({InputEvent::Type::PointerDown, round_->FrameToScreen(s->At(0))});
    engine::Input::Push({InputEvent::Type::PointerMove, round_->FrameToScreen(s->At(30))});
    Step();
    ASSERT_GT(round_->inkShown(), 0u);
    round_->gameObject()->Hold();
    engine::Input::Push({InputEvent::Type::PointerMove, round_->FrameToScreen(s->At(60))});
    engine::Input::Push({InputEvent::Type::PointerUp, round_->FrameToScreen(s->At(60))});
    Step(30);
    round_->gameObject()->Release();
    Step();
    EXPECT_EQ(round_->phase(), TraceRound::Phase::Waiting);
    EXPECT_EQ(round_->inkShown(), 0u);
    EXPECT_EQ(round_->misses(), 0);
    EXPECT_EQ(Heard("game/trace_miss"), 0);
    Trace();
    EXPECT_EQ(round_->lastJudgement().verdict, trace::Verdict::Pass);
}

TEST_F(TraceRoundTest, InkIsUnderTheFingerInTheFrameItMoves) {
    Open(kL);
    const trace::Stroke* s = round_->CurrentStroke();
    ASSERT_NE(s, nullptr);
    using engine::InputEvent;
    engine::Input::Push({InputEvent::Type::PointerDown, round_->FrameToScreen(s->At(0))});
    Step();
    for (float a : {20.0f, 45.0f, 70.0f}) {
        Vector2 finger = round_->FrameToScreen(s->At(a));
        engine::Input::Push({InputEvent::Type::PointerMove, finger});
        Step();
        // The newest piece of ink ends at the finger in this very frame.
        GameObject* ink = engine::GameObject::Find("Ink");
        ASSERT_NE(ink, nullptr);
        size_t shown = round_->inkShown();
        ASSERT_GT(shown, 0u);
        engine::Transform* last = ink->transform()->GetChild(static_cast<int>(shown - 1));
        ASSERT_NE(last, nullptr);
        engine::Rect r = last->rect();
        Vector2 end = engine::Screen::CanvasToScreen(
            last->LocalToWorld().Apply({r.x + r.width - r.height / 2, r.y + r.height / 2}));
        EXPECT_NEAR(end.x, finger.x, 1.0f) << a;
        EXPECT_NEAR(end.y, finger.y, 1.0f) << a;
    }
    engine::Input::Push({InputEvent::Type::PointerUp, round_->FrameToScreen(s->At(s->length()))});
    Step();
    EXPECT_EQ(round_->lastJudgement().verdict, trace::Verdict::Pass);
}

TEST_F(TraceRoundTest, NoStarOnceTheDayIsPaidAndBackLeavesAtOnce) {
    paying_ = false;
    Open(kL);
    TracePass();
    ASSERT_EQ(passes_.size(), 1u);
    EXPECT_EQ(round_->stars(), 0);
    EXPECT_EQ(Heard("game/Gold"), 0);
    // Back in the middle of a stroke.
    const trace::Stroke* s = round_->CurrentStroke();
    engine::Input::Push({engine::InputEvent::Type::PointerDown, round_->FrameToScreen(s->At(0))});
    Step();
    Tap("TraceBackBtn");
    EXPECT_EQ(backs_, 1);
    EXPECT_TRUE(ends_.empty());
}

TEST_F(TraceRoundTest, OnAnotherScreensAreaTheLetterFitsItAndTheOwnerShowsTheStars) {
    GameObject* area = engine::GameObject::Create("Stage", canvas_);
    area->transform()->SetSizeDelta({1220, 760});
    area->transform()->SetAnchoredPosition({310, -20});
    LetterPtr yuan = catalogue_->GetLetter(83);
    round_ = TraceRound::Open(area, yuan, {.fullScreen = false, .speakName = false});
    round_->onPass = [this](const TraceRound::PassResult& r) {
        passes_.push_back(r);
        return true;
    };
    Step(2);
    EXPECT_EQ(Heard("83-0"), 0);
    EXPECT_EQ(engine::GameObject::Find("TraceBackBtn"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("PassStar0"), nullptr);
    // The card with the whole letter lies inside the area.
    GameObject* card = engine::GameObject::Find("TraceCard");
    ASSERT_NE(card, nullptr);
    engine::Rect r = card->transform()->rect();
    engine::Affine m = card->transform()->LocalToWorld();
    Vector2 lo = m.Apply({r.x, r.y}), hi = m.Apply({r.x + r.width, r.y + r.height});
    EXPECT_GE(lo.x, 310 - 610.5f);
    EXPECT_LE(hi.x, 310 + 610.5f);
    EXPECT_GE(lo.y, -20 - 380.5f);
    EXPECT_LE(hi.y, -20 + 380.5f);
    // A pass is paid by the owner: no star of the round's own flies.
    TracePass();
    ASSERT_EQ(passes_.size(), 1u);
    EXPECT_EQ(round_->stars(), 1);
    EXPECT_EQ(engine::GameObject::Find("TraceStar"), nullptr);
    EXPECT_EQ(Heard("game/Gold"), 0);
}

}  // namespace
