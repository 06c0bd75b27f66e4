// Tests of the paged scroller: the layout after set-up, presses before it, the per-frame drag
// limit, choosing and snapping the nearest card, taps, the card object pool, move-to, and the
// whole-read strip opened from the letter chart (with a screenshot of it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/PlayScript.h"
#include "engine/Time.h"
#include "game/widgets/FScrollPage.h"
#include "game/widgets/ScrollPageLayout.h"
#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/ChartFixture.h"
#include "tests/game/WidgetWorld.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::InputEvent;
using engine::Vector2;
using FScrollPage::FScollObject;
using FScrollPage::FSlideType;
using Page = FScrollPage::FScrollPage;

constexpr float kClip = 0.5f;

class ScrollPageWorld : public game_test::WidgetWorld {
  protected:
    void SetUp() override {
        WidgetWorld::SetUp();
        RegisterScrollPage();
        MakeCanvas();
        AddServices();
        for (int id = 71; id <= 80; ++id) RegisterClips({std::to_string(id) + "-1"}, kClip);
        HearSounds();
        Step();
    }

    // A page under the canvas with cards of size by margin, not yet set up.
    Page* MakePage(Vector2 size, Vector2 margin, FSlideType type = FSlideType::Horizontal,
                   float coefficient = 0.5f) {
        GameObject* band = engine::GameObject::Create("page", canvas_);
        band->transform()->SetSizeDelta({1800, 600});
        band->AddComponent<engine::Image>()->color = engine::Color::Clear();
        GameObject* content = engine::GameObject::Create("Content", band);
        content->transform()->SetSizeDelta({1800, 600});
        Page* page = band->AddComponent<Page>();
        page->Content = content;
        page->ScrollSize = size;
        page->Margin = margin;
        page->SlideType = type;
        page->SlideCoefficient = coefficient;
        page->PicthScale = 0.25f;
        return page;
    }
    // The page of the strip's own size, set up (one second after it starts).
    Page* SetUpPage() {
        Page* page = MakePage(scroll_page::kCardSize, scroll_page::kCardGap);
        Seconds(1.1f);
        EXPECT_TRUE(page->ScollList);
        return page;
    }
    static void Seconds(float s) { Step(static_cast<int>(s * 60 + 0.5f)); }

    static std::vector<float> Xs(const Page* page) {
        std::vector<float> xs;
        for (const FScollObject& c : *page->ScollList) xs.push_back(c.postion.x);
        return xs;
    }
    static Vector2 ScreenOf(const FScollObject& card) {
        return engine::PlayScript::ScreenCentreOf(card.rectTransform.get());
    }
    // A press at a, moves to b in steps of at most 20 px, a frame each, then the release at b.
    static void Drag(Vector2 a, Vector2 b, int steps) {
        Input::Push({InputEvent::Type::PointerDown, a});
        Step();
        for (int i = 1; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            Input::Push({InputEvent::Type::PointerMove, a + (b - a) * t});
            Step();
        }
        Input::Push({InputEvent::Type::PointerUp, b});
        Step();
    }
    // The card at the centre after a snap: it stops one frame behind an offset below 0.5, so
    // within a unit.
    static const FScollObject* Centred(const Page* page) {
        for (const FScollObject& c : *page->ScollList) {
            if (c.postion.Length() < 1.0f) return &c;
        }
        return nullptr;
    }
};

TEST_F(ScrollPageWorld, SetUpLaysTheCardsOutWithCardThreeAtTheCentre) {
    struct Case {
        FSlideType type;
        std::vector<Vector2> first;  // cards 0 to 4
        std::vector<int> shown;      // cards that get objects
    };
    const Case cases[] = {
        {FSlideType::Horizontal,
         {{-360, 0}, {-240, 0}, {-120, 0}, {0, 0}, {120, 0}},
         {1, 2, 3, 4, 5}},
        // Recycling looks at x only: the first five cards get the objects.
        {FSlideType::Vertical, {{0, 360}, {0, 240}, {0, 120}, {0, 0}, {0, -120}}, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Page* page = MakePage({100, 100}, {20, 20}, c.type);
        Seconds(0.9f);
        EXPECT_FALSE(page->ScollList);
        Seconds(0.2f);
        ASSERT_TRUE(page->ScollList);
        ASSERT_EQ(page->ScollList->size(), 10u);
        EXPECT_EQ(page->NowItemID, 3);
        EXPECT_EQ(page->CurSelectObject()->countID, 3);
        for (size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ((*page->ScollList)[i].postion, c.first[i]) << i;
        }
        // Base positions are not centred.
        EXPECT_EQ((*page->ScollList)[3].lastpostion.x + (*page->ScollList)[3].lastpostion.y,
                  c.type == FSlideType::Horizontal ? 360 : -360);
        EXPECT_EQ(page->pooled(), 0u);
        std::vector<int> shown;
        for (const FScollObject& card : *page->ScollList) {
            EXPECT_EQ(card.Letter ? card.Letter->id : 0, 71 + card.countID);
            GameObject* item = card.rectTransform.get();
            if (!item) continue;
            shown.push_back(card.countID);
            EXPECT_EQ(item->transform()->anchoredPosition(), card.postion);
            auto* behaviour = item->GetComponent<FScrollPage::FScrollItem>();
            EXPECT_EQ(behaviour->ItemID, card.countID);
            EXPECT_EQ(behaviour->letter(), card.Letter);
        }
        EXPECT_EQ(shown, c.shown);
        // The centre card is drawn larger from the start.
        GameObject* centre = (*page->ScollList)[3].rectTransform.get();
        EXPECT_FLOAT_EQ(centre->transform()->localScale().x, 1.25f);
        GameObject::DestroyImmediate(page->gameObject());
    }
}

TEST_F(ScrollPageWorld, APressInTheFirstSecondIsIgnoredAndTheCardsStillCome) {
    Page* page = MakePage(scroll_page::kCardSize, scroll_page::kCardGap);
    Seconds(0.5f);
    TapAt(engine::PlayScript::ScreenCentreOf(page->gameObject()));
    Drag({960, 500}, {700, 500}, 10);
    EXPECT_FALSE(page->isScroll);
    Seconds(0.5f);
    ASSERT_TRUE(page->ScollList);
    EXPECT_EQ(Xs(page)[3], 0);
    EXPECT_TRUE(heard_.empty());
}

TEST_F(ScrollPageWorld, OneFramesMotionIsLimitedOnEachAxis) {
    Page* page = SetUpPage();
    const float dt = engine::Time::deltaTime();
    const float gain = (1 - 0.5f + 0.1f) * 2 + dt;
    const std::pair<Vector2, Vector2> cases[] = {
        {{200, 0}, {60, 0}},   {{-200, 0}, {-60, 0}}, {{30, 0}, {30, 0}},
        {{0, -100}, {0, -60}}, {{0, 61}, {0, 60}},    {{0, 0}, {0, 0}},
    };
    for (const auto& [delta, limited] : cases) {
        std::vector<FScollObject> before = *page->ScollList;
        page->MoveScrollItem(delta);
        for (size_t i = 0; i < before.size(); ++i) {
            Vector2 moved = (*page->ScollList)[i].postion - before[i].postion;
            EXPECT_NEAR(moved.x, limited.x * gain, 1e-3) << delta.x << "," << delta.y;
            EXPECT_NEAR(moved.y, limited.y * gain, 1e-3) << delta.x << "," << delta.y;
        }
    }
    page->ruler = 20;
    const float x = Xs(page)[0];
    page->MoveScrollItem({200, 0});
    EXPECT_NEAR(Xs(page)[0] - x, 20 * gain, 1e-3);
}

TEST_F(ScrollPageWorld, TheNearestCardIsChosenAndTiesGoToTheEarlierOne) {
    Page* page = SetUpPage();
    auto& list = *page->ScollList;
    for (size_t i = 0; i < list.size(); ++i) list[i].postion = {500.0f + 100 * i, 0};
    list[4].postion = {-60, 0};
    list[7].postion = {60, 0};
    EXPECT_EQ(page->NearestCard(), 4u);
    list[7].postion = {0, -59.9f};
    EXPECT_EQ(page->NearestCard(), 7u);
    list[0].postion = {0, 59.9f};
    EXPECT_EQ(page->NearestCard(), 0u);

    // A release with no motion left snaps the chosen card to the centre at once.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].postion = {(static_cast<float>(i) - 5) * 360 + 40, 0};
    page->OnScrollDown();
    page->moveVector = {0.3f, 0};
    page->OnScrollUp();
    EXPECT_EQ(page->NowItemID, 5);
    Seconds(2.0f);
    ASSERT_NE(Centred(page), nullptr);
    EXPECT_EQ(Centred(page)->countID, 5);
    EXPECT_NEAR(Xs(page)[6] - Xs(page)[5], 360, 1e-2);
}

TEST_F(ScrollPageWorld, AFlickCoastsAndSnapsTheNearestCardLargestAtTheCentre) {
    Page* page = SetUpPage();
    const Vector2 from = ScreenOf((*page->ScollList)[3]);
    Drag(from, from + Vector2(-400, 0), 8);  // 50 px a frame: a quick flick to the left
    EXPECT_FALSE(page->isScroll);
    Seconds(3.0f);
    const FScollObject* centre = Centred(page);
    ASSERT_NE(centre, nullptr);
    EXPECT_GT(centre->countID, 3);
    EXPECT_EQ(page->NowItemID, centre->countID);
    GameObject* item = centre->rectTransform.get();
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->transform()->localScale().x, 1.25f, 0.01f);
    for (const FScollObject& c : *page->ScollList) {
        if (c.rectTransform && c.countID != centre->countID) {
            EXPECT_NEAR(c.rectTransform->transform()->localScale().x, 1.0f, 0.01f) << c.countID;
        }
    }
    // Never more card objects in view than the five.
    int shown = 0;
    for (const FScollObject& c : *page->ScollList) shown += c.rectTransform ? 1 : 0;
    EXPECT_EQ(shown + static_cast<int>(page->pooled()), Page::kCardObjects);
}

TEST_F(ScrollPageWorld, ATapWithinTwoUnitsPlaysTheCardAndALongerMoveDoesNot) {
    Page* page = SetUpPage();
    const std::pair<float, bool> cases[] = {{0, true}, {1.5f, true}, {2.0f, true}, {3.0f, false}};
    for (const auto& [move, plays] : cases) {
        heard_.clear();
        const Vector2 at = ScreenOf((*page->ScollList)[3]);
        Drag(at, at + Vector2(move, 0), move > 0 ? 1 : 0);
        EXPECT_EQ(heard_, plays ? std::vector<std::string>{"74-1"} : std::vector<std::string>{})
            << "moved " << move;
        Seconds(1.0f);  // the sound ends, the card snaps back
    }
    // A tap on a card beside the centre plays that card; a second tap while it plays does not.
    heard_.clear();
    const Vector2 right = ScreenOf((*page->ScollList)[4]);
    TapAt(right);
    TapAt(right);
    EXPECT_EQ(heard_, std::vector<std::string>{"75-1"});
}

TEST_F(ScrollPageWorld, ThePoolHandsOutTheOldestObjectAndKeepsEachOnce) {
    Page* page = MakePage({100, 100}, {20, 0});
    EXPECT_EQ(page->GetQueueItem(), nullptr);
    GameObject* a = GameObject::Create("a", canvas_);
    GameObject* b = GameObject::Create("b", canvas_);
    page->AddQueueItem(a);
    page->AddQueueItem(b);
    page->AddQueueItem(a);
    EXPECT_EQ(page->pooled(), 2u);
    EXPECT_EQ(page->GetQueueItem(), a);
    EXPECT_EQ(page->GetQueueItem(), b);
    EXPECT_EQ(page->GetQueueItem(), nullptr);
}

TEST_F(ScrollPageWorld, MoveToBringsTheCardAskedForToTheCentre) {
    EXPECT_FLOAT_EQ(Page::BackEaseOut(0, 0, 1, 1), 0);
    EXPECT_FLOAT_EQ(Page::BackEaseOut(1, 0, 1, 1), 1);
    EXPECT_GT(Page::BackEaseOut(0.7f, 0, 1, 1), 1);  // it overshoots before it settles

    Page* page = SetUpPage();
    page->MoveToItemID(6);
    Seconds(0.2f);
    page->MoveToItemID(5);  // the first move-to stops
    Seconds(0.5f);
    EXPECT_EQ(page->NowItemID, 5);
    ASSERT_NE(Centred(page), nullptr);
    EXPECT_EQ(Centred(page)->countID, 5);
    EXPECT_NEAR(Xs(page)[4], -360, 1e-2);
}

// ---------------------------------------------------------------- the strip on the chart

class WholeReadStrip : public chart_test::ChartWorld {
  protected:
    void Open(std::unique_ptr<engine::Backend> backend) {
        ASSERT_NO_FATAL_FAILURE(Boot(std::move(backend)));
        OpenChart();
        Tap(chart::kStripOpener);
        strip_ = GameObject::Find(scroll_page::kStrip);
        ASSERT_NE(strip_, nullptr);
        page_ = strip_->FindChild(scroll_page::kScroller)->GetComponent<Page>();
        ASSERT_TRUE(page_->ScollList);
    }
    size_t PooledPictures() const {
        size_t n = 0;
        for (const auto& [number, queue] : catalogue_->letterImgDic) n += queue.size();
        return n;
    }
    GameObject* CardObject(int countID) const {
        return (*page_->ScollList)[static_cast<size_t>(countID)].rectTransform.get();
    }

    GameObject* strip_ = nullptr;
    Page* page_ = nullptr;
};

TEST_F(WholeReadStrip, ItOpensAtItsFirstCardWithTheCardsAlreadyShownAndNoNumbers) {
    ASSERT_NO_FATAL_FAILURE(Boot(nullptr));
    OpenChart();
    // In the frame the heading is touched: the first card (zhi) at the centre, drawn largest,
    // and the cards beside it on their objects; no blank page in between.
    engine::Input::Push(
        {engine::InputEvent::Type::PointerDown,
         engine::PlayScript::ScreenCentreOf(GameObject::Find(chart::kStripOpener))});
    Frames(1);
    engine::Input::Push(
        {engine::InputEvent::Type::PointerUp,
         engine::PlayScript::ScreenCentreOf(GameObject::Find(chart::kStripOpener))});
    Frames(1);
    strip_ = GameObject::Find(scroll_page::kStrip);
    ASSERT_NE(strip_, nullptr);
    page_ = strip_->FindChild(scroll_page::kScroller)->GetComponent<Page>();
    ASSERT_TRUE(page_->ScollList);
    EXPECT_EQ(page_->NowItemID, 0);
    ASSERT_NE(CardObject(0), nullptr);
    EXPECT_EQ(CardObject(0)->transform()->anchoredPosition(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(CardObject(0)->transform()->localScale().x, 1 + scroll_page::kCentreScale);
    EXPECT_NE(CardObject(1), nullptr);
    EXPECT_NE(CardObject(2), nullptr);
    // A card shows its letter and nothing else to read: no number.
    for (int k = 0; k < 3; ++k) {
        for (engine::Text* t : CardObject(k)->GetComponentsInChildren<engine::Text>(true)) {
            EXPECT_TRUE(t->text.find_first_of("0123456789") == std::string::npos) << t->text;
        }
    }
}

TEST_F(WholeReadStrip, ACardPlaysAgainWhenItsLastPlayerNowPlaysAnotherCard) {
    ASSERT_NO_FATAL_FAILURE(Open(nullptr));
    Seconds(0.5f);  // every sound so far has ended: card 0 takes the first player
    Heard();
    Tap(CardObject(0));
    Seconds(chart_test::kLetterSound + 0.1f);
    // The player card 0 used is free again and takes card 1's sound.
    Tap(CardObject(1));
    Tap(CardObject(0));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"71-1", "72-1", "71-1"}));
    // While its own sound plays, a card does not start it again.
    Tap(CardObject(0));
    EXPECT_TRUE(Heard().empty());
}

TEST_F(WholeReadStrip, TheHeadingOpensTheStripWhoseCardsPlayAndBackClosesIt) {
    ASSERT_NO_FATAL_FAILURE(Open(nullptr));
    Heard();
    Tap(CardObject(0));
    Tap(CardObject(2));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"71-1", "73-1"}));
    // Taps on the cover around the cards do nothing; the chart under it gets none.
    TapAt({40, 1040});
    TapAt({1900, 200});
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Alphabet");

    const size_t pooledBefore = PooledPictures();
    Tap(scroll_page::kStripBackBtn);
    Frames(1);
    EXPECT_EQ(GameObject::Find(scroll_page::kStrip), nullptr);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Alphabet");
    // The tiles' pictures went back to the pool.
    EXPECT_GT(PooledPictures(), pooledBefore);
    // And the heading opens it again.
    Tap(chart::kStripOpener);
    Frames(1);
    EXPECT_NE(GameObject::Find(scroll_page::kStrip), nullptr);
}

TEST_F(WholeReadStrip, TheHeadingIsAButtonHighTargetAndTheTilesUnderItKeepTheirTouches) {
    constexpr auto kWhole = GameDefine::LetterType::整体认读音节;
    ASSERT_NO_FATAL_FAILURE(Boot(nullptr));
    OpenChart();
    Frames(1);
    auto worldRect = [](GameObject* go) {
        engine::Transform* t = go->transform();
        engine::Rect r = t->rect();
        engine::Affine m = t->LocalToWorld();
        engine::Vector2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.width, r.y + r.height});
        return engine::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                            std::fabs(b.y - a.y)};
    };
    GameObject* reach = GameObject::Find(chart::kStripOpenerReach);
    ASSERT_NE(reach, nullptr);
    const engine::Rect area = worldRect(reach);
    EXPECT_GE(std::min(area.width, area.height), 160 - 0.01f);
    // The grids stand where they stood: the whole-read cells start under the heading.
    const chart::GridPlace& place = chart::Grids()[static_cast<size_t>(kWhole)];
    const engine::Rect grid = worldRect(chart_->AlphabetGrid[static_cast<size_t>(kWhole)].get());
    EXPECT_NEAR(grid.y + grid.height, 540 - place.top, 0.01f);

    // Each tile of the first row, which the area reaches over, still answers for itself
    // (a locked letter: the refusal), and no strip opens.
    for (int k = 0; k < place.columns; ++k) {
        sounds_.clear();
        Tap(Tile(kWhole, k)->gameObject());
        Seconds(0.5f);
        EXPECT_EQ(GameObject::Find(scroll_page::kStrip), nullptr) << k;
        EXPECT_EQ(std::count(sounds_.begin(), sounds_.end(), "game/click_error"), 1) << k;
    }
    // A touch between two of those tiles, under the heading's band, opens the strip.
    const engine::Vector2 left = engine::PlayScript::ScreenCentreOf(Cell(kWhole, 0));
    const engine::Vector2 right = engine::PlayScript::ScreenCentreOf(Cell(kWhole, 1));
    TapAt((left + right) * 0.5f);
    Frames(1);
    EXPECT_NE(GameObject::Find(scroll_page::kStrip), nullptr);
}

TEST_F(WholeReadStrip, Screenshot) {
    std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
    if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
    ASSERT_NO_FATAL_FAILURE(Open(std::move(sdl)));
    Frames(10);
    screenshot::Shot shot = screenshot::Save("whole_read_strip");
    ASSERT_TRUE(shot.ok());
    // The centre card's rim, and dark letter ink on its face.
    const engine::Color rim = engine::Color::Bytes(246, 196, 92);
    const engine::Color ink{0.25f, 0.25f, 0.25f, 1};
    GameObject* centre = CardObject(0);
    EXPECT_GT(shot.Count(centre, rim, 30), 2000);
    EXPECT_GT(shot.Count(centre, ink, 40), 500);
    // The cards beside it are smaller: fewer rim pixels.
    EXPECT_LT(shot.Count(CardObject(1), rim, 30), shot.Count(centre, rim, 30));
}

}  // namespace
