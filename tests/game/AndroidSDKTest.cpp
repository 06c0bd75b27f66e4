// The Android bridge: what it sends, which messages change it, and the desktop demo ad.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/core/AndroidSDK.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Writes into a vector it does not own, so the vector must outlive the activity; the fixture's
// sent_ does, as TearDown shuts the engine down first.
struct RecordingActivity : ActivityBridge {
    explicit RecordingActivity(std::vector<int>* out) : sent(out) {}
    void JavaGetForKesto(int index) override { sent->push_back(index); }
    std::vector<int>* sent;
};

class AndroidSDKTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        Log::ClearLines();
        Engine::Init(nullptr);
        Engine::backend()->Init(1920, 1080, "test");
        // The process id and the test's name keep tests that run in parallel out of each other's
        // stores.
        prefsDir_ = std::filesystem::temp_directory_path() /
                    ("pp_android_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(prefsDir_);
        PlayerPrefs::Open(prefsDir_);
    }
    void TearDown() override {
        // The factory captures the fixture, so it must not stay behind for the next test, which
        // would call into a destroyed object.
        AndroidSDK::SetActivityFactory({});
        Engine::Shutdown();
        PlayerPrefs::ResetForTests();
        // The folder goes last, after the engine and the store have let go of it.
        std::filesystem::remove_all(prefsDir_);
    }

    // A started bridge whose requests are recorded.
    AndroidSDK* StartRecorded() {
        AndroidSDK::SetActivityFactory(
            [this] { return std::make_unique<RecordingActivity>(&sent_); });
        return StartBridge();
    }
    // A started bridge on the desktop stand-in.
    AndroidSDK* StartBridge() {
        auto* sdk = GameObject::Create("AndroidSDK")->AddComponent<AndroidSDK>();
        // The bridge starts during this frame; before it, no request has been sent.
        Engine::Step(kFrame);
        return sdk;
    }
    static void Tap(GameObject* target) {
        Vector3 w = target->transform()->position();
        // Input events carry screen pixels, so the target's canvas position is converted first.
        // Press and release go into separate frames, so that the engine sees one before the other.
        Vector2 px = Screen::CanvasToScreen({w.x, w.y});
        Input::Push({InputEvent::Type::PointerDown, px});
        Engine::Step(kFrame);
        Input::Push({InputEvent::Type::PointerUp, px});
        Engine::Step(kFrame);
    }
    static bool Logged(const std::string& part) {
        // Searches only the lines kept since the last ClearLines.
        for (const auto& l : Log::Lines()) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::vector<int> sent_;
    std::filesystem::path prefsDir_;
};

TEST_F(AndroidSDKTest, StartAsksForTheFlagAndTheBannerIsRequestedOnce) {
    AndroidSDK* sdk = StartRecorded();
    EXPECT_EQ(AndroidSDK::Instance, sdk);
    // The 3 is sent by the start alone, before any call from the test.
    EXPECT_EQ(sent_, (std::vector<int>{3}));
    sdk->ShowBanner();
    sdk->ShowBanner();
    EXPECT_TRUE(sdk->_showBanner);
    // The second ShowBanner adds no second 4.
    EXPECT_EQ(sent_, (std::vector<int>{3, 4}));
}

TEST_F(AndroidSDKTest, EachRewardMessageRunsTheLatestCallback) {
    AndroidSDK* sdk = StartRecorded();
    sdk->KestoGetForjava("2");  // no callback yet: nothing happens
    int first = 0, second = 0;
    sdk->LookAD([&] { ++first; });
    // Asking for an ad sends a 1 and does not run the callback; the reward waits for message "2".
    EXPECT_EQ(sent_, (std::vector<int>{3, 1}));
    sdk->KestoGetForjava("2");
    sdk->KestoGetForjava("2");
    EXPECT_EQ(first, 2);  // it stays registered
    sdk->LookAD([&] { ++second; });
    sdk->KestoGetForjava("2");
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    // The two 1s come from the two LookAD calls; the reward messages send nothing back.
    EXPECT_EQ(sent_, (std::vector<int>{3, 1, 1}));
}

TEST_F(AndroidSDKTest, OnlyThreeSetsTheFlagAndEveryMessageIsLogged) {
    struct Case {
        std::string msg;
        int infoFlag;
    };
    // The match is exact: "33", " 3" and "3 " leave the flag at 0, so there is no prefix match,
    // trimming or number parsing.
    const std::vector<Case> cases = {
        {"3", 3},  {"0", 0},  {"1", 0}, {"2", 0},   {"4", 0},  {"33", 0},
        {" 3", 0}, {"3 ", 0}, {"", 0},  {"abc", 0}, {"-3", 0},
    };
    AndroidSDK::SetActivityFactory([this] { return std::make_unique<RecordingActivity>(&sent_); });
    for (const auto& c : cases) {
        SCOPED_TRACE("message \"" + c.msg + "\"");
        Log::ClearLines();
        sent_.clear();
        // No frame is run, so the bridge never starts and sends no request, which is why sent_
        // must stay empty.
        auto* sdk = GameObject::Create("bridge")->AddComponent<AndroidSDK>();
        sdk->KestoGetForjava(c.msg);
        EXPECT_EQ(sdk->InfoFlag, c.infoFlag);
        EXPECT_FALSE(sdk->_showBanner);
        EXPECT_FALSE(sdk->_backCall);
        EXPECT_TRUE(sent_.empty());
        // The quotes are part of the search, so even the empty message needs a line holding a pair
        // of quotes.
        EXPECT_TRUE(Logged("\"" + c.msg + "\""));
        GameObject::DestroyImmediate(sdk->gameObject());
    }
}

// The desktop answers "3", so that the hall's note for parents can be reached, unless the
// setting turns it off with 0.
TEST_F(AndroidSDKTest, DesktopAnswersTheFlagUnlessTheSettingTurnsItOff) {
    struct Case {
        bool set;
        int value;
        int infoFlag;
    };
    // Only an explicit 0 turns the answer off: unset, 1 and 2 all leave the flag at 3. The value
    // is ignored when set is false.
    for (Case c : {Case{false, 0, 3}, Case{true, 1, 3}, Case{true, 0, 0}, Case{true, 2, 3}}) {
        SCOPED_TRACE("info_panel " + (c.set ? std::to_string(c.value) : std::string("unset")));
        // Clears the value of the case before, or the unset case would depend on the order.
        PlayerPrefs::DeleteAll();
        if (c.set) PlayerPrefs::SetInt("info_panel", c.value);
        AndroidSDK* sdk = StartBridge();
        EXPECT_EQ(sdk->InfoFlag, c.infoFlag);
        sdk->ShowBanner();  // the banner has no desktop counterpart
        EXPECT_EQ(sdk->InfoFlag, c.infoFlag);
        EXPECT_EQ(GameObject::Find("AdDemo"), nullptr);
        GameObject::DestroyImmediate(sdk->gameObject());
    }
}

TEST_F(AndroidSDKTest, DemoAdRewardsOnlyWhenWatchedToTheEnd) {
    AndroidSDK* sdk = StartBridge();
    int rewards = 0;
    sdk->LookAD([&] { ++rewards; });
    GameObject* ad = GameObject::Find("AdDemo");
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->FindChild("Panel/Title")->GetComponent<Text>()->text, "广告（演示）");
    EXPECT_EQ(ad->FindChild("Panel/Subtitle")->GetComponent<Text>()->text, "Ad (demo)");
    auto* count = ad->FindChild("Panel/Countdown")->GetComponent<Text>();
    EXPECT_EQ(count->text, "5");
    // After 2.5 of 5 seconds, 2.5 remain and the display rounds up to 3.
    Engine::RunFor(2.5f);
    EXPECT_EQ(count->text, "3");
    // 2.5 + 2.3 = 4.8 seconds, just short of the end; the next 0.4 make 5.2 and bring the reward.
    Engine::RunFor(2.3f);
    EXPECT_EQ(rewards, 0);
    Engine::RunFor(0.4f);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(GameObject::Find("AdDemo"), nullptr);
    // Running longer than another whole countdown shows that the reward is not paid twice.
    Engine::RunFor(6.0f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AndroidSDKTest, DemoAdClosedEarlyByATapGivesNothing) {
    AndroidSDK* sdk = StartBridge();
    int rewards = 0;
    sdk->LookAD([&] { ++rewards; });
    GameObject* close = GameObject::Find("CloseBtn");
    ASSERT_NE(close, nullptr);
    Vector2 size = close->transform()->size();
    EXPECT_GE(std::min(size.x, size.y), 160.0f);  // big enough for a child's finger
    // Two seconds in, the countdown is still running, so the tap closes an ad that has not been
    // earned.
    Engine::RunFor(2.0f);
    Tap(close);
    Engine::Step(kFrame);
    EXPECT_EQ(GameObject::Find("AdDemo"), nullptr);
    // 2 + 8 seconds is well past the end of the countdown, so a timer that outlived the closed ad
    // would show up as a reward.
    Engine::RunFor(8.0f);
    EXPECT_EQ(rewards, 0);
    // A later request shows a fresh ad that can still be earned.
    sdk->LookAD([&] { ++rewards; });
    Engine::RunFor(5.5f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AndroidSDKTest, DemoAdCoversTheScreenAndOutlivesASceneChange) {
    SceneManager::Register("first", [] {
        GameObject* c = GameObject::Create("Canvas");
        // A full-screen image on a canvas of order 100 competes for the touch, so hitting "Dim"
        // proves that the ad lies above it.
        c->AddComponent<Canvas>()->sortingOrder = 100;
        GameObject* b = GameObject::Create("Under", c);
        b->transform()->Stretch();
        b->AddComponent<Image>();
    });
    SceneManager::Register("second", [] { GameObject::Create("Empty"); });
    SceneManager::LoadSceneImmediate("first");
    AndroidSDK* sdk = StartBridge();
    // Only the bridge is marked to survive here; the ad has to last through the scene change
    // without help from the test.
    GameObject::DontDestroyOnLoad(sdk->gameObject());
    int rewards = 0;
    sdk->LookAD([&] { ++rewards; });
    Engine::Step(kFrame);
    GameObject* hit = ui::HitTest({-900, 500});  // a corner, away from the panel
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "Dim");
    SceneManager::LoadScene("second");
    // Covers both the requested scene change and the rest of the 5 second countdown.
    Engine::RunFor(5.5f);
    EXPECT_EQ(SceneManager::activeSceneName(), "second");
    EXPECT_EQ(rewards, 1);
}

}  // namespace
