// The tracing round as drawn: a letter of several pictures on the four-line grid, the first
// picture written in ink and the start dot on the next; kept as trace-*.png for a look.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/SoundManager.h"
#include "game/widgets/TraceRound.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// Plays a tracing round with simulated pointer input until its first picture is written, then
// checks colours in a saved screenshot. The fixture starts the engine on an offscreen backend and
// sets up the catalogue, the sound service and a canvas. For each letter the test opens a round
// and calls the tracing helper until the round moves on to the second picture. Only then is the
// picture taken, with ink and start dot counted by colour.
constexpr float kFrame = 1.0f / 60.0f;
const Color kInk = Color::Bytes(40, 90, 200);
const Color kStartDot = Color::Bytes(60, 180, 90);

class TraceScreenshotTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
        if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
        // A fatal failure inside a called function only leaves that function, so the macro is
        // needed to end SetUp as well.
        ASSERT_NO_FATAL_FAILURE(StartEngine(std::move(sdl), "trace"));
        UseAssets();
        trace::StrokeBook::ResetShared();
        RegisterWidgetTemplates();
        GameObject* services = GameObject::Create("services");
        catalogue_ = services->AddComponent<AlphabetManeger>();
        services->AddComponent<SoundManager>();
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<engine::Canvas>();
        // The services start on this frame, before a test asks the catalogue for a letter.
        engine::Engine::Step(kFrame);
    }
    void TearDown() override {
        trace::StrokeBook::ResetShared();
        GameWorld::TearDown();
    }
    void Trace(TraceRound* round) {
        const trace::Stroke* s = round->CurrentStroke();
        ASSERT_NE(s, nullptr);
        using engine::InputEvent;
        engine::Input::Push({InputEvent::Type::PointerDown, round->FrameToScreen(s->At(0))});
        // Moves come every 4 units of stroke length, one per frame. A stroke 10 long gets moves at
        // 4 and 8, and the release lands on its last point.
        for (float a = 4; a < s->length(); a += 4) {
            engine::Input::Push({InputEvent::Type::PointerMove, round->FrameToScreen(s->At(a))});
            engine::Engine::Step(kFrame);
        }
        engine::Input::Push({InputEvent::Type::PointerUp, round->FrameToScreen(s->points.back())});
        engine::Engine::Step(kFrame);
    }

    AlphabetManeger* catalogue_ = nullptr;
    GameObject* canvas_ = nullptr;
};

TEST_F(TraceScreenshotTest, PictureByPictureLeftToRight) {
    struct Case {
        int id;
        const char* name;
    };
    for (Case c : {Case{15, "zh"}, Case{83, "yuan"}}) {
        SCOPED_TRACE(c.name);
        TraceRound* round = TraceRound::Open(canvas_, catalogue_->GetLetter(c.id));
        engine::Engine::Step(kFrame);
        // The first picture, stroke by stroke.
        while (round->picture() == 0 && round->phase() == TraceRound::Phase::Waiting) {
            Trace(round);
        }
        // The loop also ends when the round leaves Waiting, so this tells a finished first picture
        // from a stalled round.
        ASSERT_EQ(round->picture(), 1);
        engine::Engine::Step(kFrame);
        screenshot::Shot shot = screenshot::Save(std::string("trace-") + c.name);
        ASSERT_TRUE(shot.ok());
        // Ink over the first picture, the start dot on the second, right of it.
        Vector2 firstStart = engine::Screen::ScreenToCanvas(round->FrameToScreen({0, 0}));
        GameObject* dot = GameObject::Find("StartDot");
        ASSERT_NE(dot, nullptr);
        Vector2 dotAt = dot->transform()->position().xy();
        EXPECT_GT(shot.Count(dot, kStartDot, 30), 200);
        // The area is placed 200 units left of the midpoint between both starts: with starts at
        // -100 and 300 that is x = -100.
        EXPECT_GT(
            shot.Count({(dotAt.x + firstStart.x) / 2 - 200, dotAt.y - 150}, {500, 500}, kInk, 30),
            1500);
        GameObject::Destroy(round->gameObject());
        engine::Engine::Step(kFrame);
    }
}

}  // namespace
