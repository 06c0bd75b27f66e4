// Tests of the star counter label: it shows the total, follows every change at once, and
// stops following when it goes, also when the save store went first.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/core/LayoutKit.h"
#include "game/core/StarEnent.h"
#include "game/save/DataManager.h"
#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::GameObject;

constexpr float kFrame = 1.0f / 60.0f;

class StarEnentTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        OpenScratchSave("pp_stars");
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        UseAssets();
        store_ = GameObject::Create("Managers");
        GameObject::DontDestroyOnLoad(store_);
        data_ = store_->AddComponent<DataManager>();
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<engine::Canvas>();
        Frames(1);
        ASSERT_EQ(DataManager::Instance, data_);
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    BaseData& Stars() { return data_->MainData.StarNum; }
    StarEnent* Counter(const std::string& name) {
        return layout::MakeStarCounter(canvas_, name, {0, 0});
    }
    static std::string Shown(StarEnent* label) { return label->starTxt->text; }

    GameObject* store_ = nullptr;
    DataManager* data_ = nullptr;
    GameObject* canvas_ = nullptr;
};

TEST_F(StarEnentTest, EveryLabelShowsTheTotalAtStartAndEveryChangeAtOnce) {
    Stars().ChangeValue(12);
    StarEnent* a = Counter("A");
    StarEnent* b = Counter("B");
    Frames(1);
    EXPECT_EQ(Shown(a), "12");
    EXPECT_EQ(Shown(b), "12");
    const std::pair<int, const char*> steps[] = {
        {-5, "7"}, {100, "107"}, {-107, "0"}, {-30, "-30"}};
    for (const auto& [delta, shown] : steps) {
        Stars().ChangeValue(delta);  // no frame in between
        EXPECT_EQ(Shown(a), shown) << delta;
        EXPECT_EQ(Shown(b), shown) << delta;
    }
    Stars().SetIntValue(40000);
    EXPECT_EQ(Shown(a), "40000");
}

TEST_F(StarEnentTest, ADestroyedLabelStopsFollowingAndTheOthersGoOn) {
    const size_t before = Stars().IntEventCount();
    StarEnent* a = Counter("A");
    StarEnent* b = Counter("B");
    Frames(1);
    EXPECT_EQ(Stars().IntEventCount(), before + 2);
    GameObject::Destroy(a->gameObject());
    Frames(1);
    EXPECT_EQ(Stars().IntEventCount(), before + 1);
    Stars().ChangeValue(3);
    EXPECT_EQ(Shown(b), "3");
}

TEST_F(StarEnentTest, LabelsOfAScreenStopFollowingWhenTheScreenGoes) {
    engine::SceneManager::Register("withStars", [] {
        GameObject* c = GameObject::Create("Canvas");
        c->AddComponent<engine::Canvas>();
        layout::MakeStarCounter(c, "Stars", {0, 0});
        layout::MakeStarCounter(c, "Stars2", {0, 200});
    });
    engine::SceneManager::Register("plain", [] { GameObject::Create("Nothing"); });
    const size_t before = Stars().IntEventCount();
    for (int visit = 0; visit < 3; ++visit) {
        engine::SceneManager::LoadScene("withStars");
        Frames(2);
        EXPECT_EQ(Stars().IntEventCount(), before + 2);
        engine::SceneManager::LoadScene("plain");
        Frames(2);
        EXPECT_EQ(Stars().IntEventCount(), before) << "visit " << visit;
    }
    Stars().ChangeValue(1);  // nobody left to hear it
}

// A star already in the total that still flies is left out of every label until it lands,
// or until it goes without landing (its screen left), so no label stays short.
TEST_F(StarEnentTest, AFlyingStarIsCountedInWhenItLandsOrGoes) {
    Stars().ChangeValue(4);
    StarEnent* a = Counter("A");
    Frames(1);
    GameObject* first = GameObject::Create("star1");
    auto* flying = first->AddComponent<StarInFlight>();
    GameObject* second = GameObject::Create("star2");
    second->AddComponent<StarInFlight>();
    Stars().ChangeValue(2);
    EXPECT_EQ(Shown(a), "4");
    StarEnent* late = Counter("Late");  // a label that starts while the stars fly
    Frames(1);
    EXPECT_EQ(Shown(late), "4");
    flying->Land();
    flying->Land();  // a star lands once
    EXPECT_EQ(Shown(a), "5");
    GameObject::Destroy(first);
    GameObject::Destroy(second);
    Frames(1);
    EXPECT_EQ(Shown(a), "6");
    EXPECT_EQ(Shown(late), "6");
    EXPECT_EQ(StarEnent::starsInFlight(), 0);
}

TEST_F(StarEnentTest, ALabelThatOutlivesTheSaveStoreGoesQuietly) {
    StarEnent* a = Counter("A");
    Frames(1);
    GameObject::DestroyImmediate(store_);
    ASSERT_EQ(DataManager::Instance, nullptr);
    const std::vector<std::string> before = engine::Log::Lines();
    GameObject::Destroy(a->gameObject());
    Frames(1);
    EXPECT_EQ(engine::Log::Lines(), before) << "the label's going says nothing";
}

TEST_F(StarEnentTest, WithoutASaveStoreTheLabelShowsZeroAndSaysWhy) {
    GameObject::DestroyImmediate(store_);
    StarEnent* a = Counter("A");
    a->starTxt->text = "?";
    Frames(1);
    EXPECT_EQ(Shown(a), "0");
    ASSERT_EQ(engine::Log::Lines().size(), 1u);
    EXPECT_NE(engine::Log::Lines()[0].find("StarEnent"), std::string::npos);
}

TEST_F(StarEnentTest, TheBuiltCounterShowsTheStarPictureBesideTheNumber) {
    StarEnent* a = Counter("A");
    GameObject* star = a->gameObject()->FindChild("Star");
    ASSERT_NE(star, nullptr);
    auto* img = star->GetComponent<engine::Image>();
    ASSERT_NE(img->sprite, nullptr);
    EXPECT_EQ(img->sprite->path, "ui/star");
    EXPECT_LT(star->transform()->localPosition().x, a->starTxt->transform()->localPosition().x);

    // Without the picture a plain disc stands in and the number still shows.
    engine::Resources::SetRoot(scratch() / "no-assets");
    engine::Resources::ClearCaches();
    StarEnent* b = Counter("B");
    Stars().ChangeValue(5);
    Frames(1);
    GameObject* disc = b->gameObject()->FindChild("Star");
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->GetComponent<engine::Image>()->sprite, nullptr);
    EXPECT_EQ(Shown(b), "5");
}

// A built counter holds a five-digit total inside its pill, clear of the star and the edge.
TEST(StarCounterLook, FiveDigitsFitInsideThePill) {
    std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
    if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
    engine::Log::SetQuiet(true);
    engine::Engine::Init(std::move(sdl));
    ASSERT_TRUE(engine::Engine::backend()->Init(1920, 1080, "stars"));
    engine::Resources::SetRoot(PP_BINARY_DIR "/assets");
    engine::Resources::ClearCaches(true);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    layout::MakeFullPanel(canvas, "Sky", engine::Color::Bytes(226, 240, 250));
    const float h = 100;
    StarEnent* counter = layout::MakeStarCounter(canvas, "Counter", {0, 0}, h);
    counter->starTxt->text = "12345";
    engine::Engine::Step(kFrame);
    counter->starTxt->text = "12345";  // no save store: shown as set
    engine::Engine::Step(kFrame);
    screenshot::Shot shot = screenshot::Save("star_counter_five_digits");
    ASSERT_TRUE(shot.ok());
    const float w = h * layout::kStarCounterAspect;
    const engine::Color ink = layout::kInk;
    // The digits are there, and no ink runs past the pill's right end or into its last
    // tenth of a height, nor onto the star.
    EXPECT_GT(shot.Count({0, 0}, {w, h}, ink, 40), 500);
    EXPECT_EQ(shot.Count({w / 2 + h / 2 - h * 0.1f, 0}, {h, h}, ink, 40), 0);
    GameObject* star = counter->gameObject()->FindChild("Star");
    EXPECT_EQ(shot.Count(star->transform()->position().xy(), {h * 0.6f, h * 0.6f}, ink, 30), 0);
    engine::Engine::Shutdown();
    engine::Resources::ClearCaches(true);
}

}  // namespace
