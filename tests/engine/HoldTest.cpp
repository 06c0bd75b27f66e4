// Holding a part of the world: a held object and its subtree get no updates, their routines,
// tweens and trigger areas wait, touches pass them by, a part kept live goes on, audio players
// pause in place, and holding the screens leaves the objects that survive scene changes alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/UI.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class HoldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Engine::Init(nullptr);
        Engine::backend()->Init(1920, 1080, "test");
    }
    void TearDown() override { Engine::Shutdown(); }
    static void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) Engine::Step(kFrame);
    }
};

// Counts its updates, and the time at which a one-second wait of its routine ended.
struct Ticker : Component {
    int updates = 0;
    double woke = -1;
    void Start() override { StartCoroutine(Wait()); }
    void Update() override { ++updates; }
    Routine Wait() {
        co_await WaitForSeconds(1.0f);
        woke = Time::time();
    }
};

// Counts the presses that reach it.
struct Presses : Component {
    int presses = 0;
    unsigned PointerHandlers() const override { return kPointerDown; }
    void OnPointerDown(PointerEventData&) override { ++presses; }
};

TEST_F(HoldTest, AHeldSubtreeStandsStillAndGoesOnWhereItStopped) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* screen = GameObject::Create("screen", canvas);
    screen->transform()->Stretch();
    auto* ticker = screen->AddComponent<Ticker>();
    auto* img = screen->AddComponent<Image>();
    img->raycastTarget = true;
    auto* presses = screen->AddComponent<Presses>();
    // A question over the screen, kept live while the screen is held.
    GameObject* question = GameObject::Create("question", screen);
    auto* live = question->AddComponent<Ticker>();
    float value = 0;
    Tweens::Float(
        0, 1, 1.0f, [&](float v) { value = v; }, screen);
    Seconds(0.5f);
    const double start = Time::time();
    ASSERT_GT(value, 0.3f);
    const float before = value;
    const int updates = ticker->updates;

    screen->Hold();
    question->KeepLive(true);
    EXPECT_TRUE(screen->heldInHierarchy());
    EXPECT_FALSE(question->heldInHierarchy());
    const int liveBefore = live->updates;
    Input::Push({InputEvent::Type::PointerDown, {960, 540}});
    Seconds(3.0f);
    Input::Push({InputEvent::Type::PointerUp, {960, 540}});
    Seconds(0.1f);
    EXPECT_EQ(ticker->updates, updates);
    EXPECT_EQ(value, before);
    EXPECT_LT(ticker->woke, 0) << "no time passed for its routine";
    EXPECT_EQ(presses->presses, 0);
    EXPECT_GT(live->updates, liveBefore + 100) << "the question goes on";

    screen->Release();
    EXPECT_FALSE(screen->heldInHierarchy());
    const double released = Time::time();
    // About half a second of the wait and of the tween was left when they were held.
    Seconds(0.3f);
    EXPECT_LT(ticker->woke, 0);
    EXPECT_LT(value, 1.0f);
    Seconds(0.35f);
    EXPECT_GT(ticker->woke, released + 0.3);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_GT(released, start + 3.0);
    EXPECT_GT(ticker->updates, updates);
    Input::Push({InputEvent::Type::PointerDown, {960, 540}});
    Seconds(0.1f);
    EXPECT_EQ(presses->presses, 1);

    // Holds nest: one release of two holds still holds.
    screen->Hold();
    screen->Hold();
    screen->Release();
    EXPECT_TRUE(screen->heldInHierarchy());
    screen->Release();
    EXPECT_FALSE(screen->heldInHierarchy());
    EXPECT_FALSE(GameObject::anyHeld());
}

TEST_F(HoldTest, APausedPlayerKeepsItsPlaceAndCountsAsPlaying) {
    Resources::RegisterClip("test/clip", 1.0f);
    GameObject* go = GameObject::Create("player");
    auto* player = go->AddComponent<AudioSource>();
    player->clip = Resources::LoadClip("audio/test/clip");
    ASSERT_NE(player->clip, nullptr);
    player->Play();
    Seconds(0.4f);
    player->Pause();
    Seconds(5.0f);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->paused());
    player->Resume();
    Seconds(0.5f);
    EXPECT_TRUE(player->isPlaying()) << "0.9 s of its second played";
    Seconds(0.2f);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(HoldTest, HoldingTheScreensLeavesTheSurvivorsLive) {
    GameObject* managers = GameObject::Create("Managers");
    GameObject::DontDestroyOnLoad(managers);
    auto* service = managers->AddComponent<Ticker>();
    SceneManager::Register("screen", [] { GameObject::Create("root")->AddComponent<Ticker>(); });
    SceneManager::LoadSceneImmediate("screen");
    Seconds(0.1f);
    auto* screen = GameObject::Find("root")->GetComponent<Ticker>();
    SceneManager::HoldScreens();
    EXPECT_TRUE(SceneManager::screensHeld());
    const int s = screen->updates, m = service->updates;
    Seconds(0.5f);
    EXPECT_EQ(screen->updates, s);
    EXPECT_GT(service->updates, m);
    SceneManager::ReleaseScreens();
    EXPECT_FALSE(SceneManager::screensHeld());
    Seconds(0.1f);
    EXPECT_GT(screen->updates, s);
    // A held screen that goes (a scene change) takes its holds with it.
    SceneManager::HoldScreens();
    SceneManager::LoadSceneImmediate("screen");
    SceneManager::ReleaseScreens();
    EXPECT_FALSE(GameObject::anyHeld());
}

}  // namespace
