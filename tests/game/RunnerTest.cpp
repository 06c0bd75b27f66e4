// Tests of the runner game: rows and their slots, the pool, what the trigger areas do with
// letters and obstacles, the checkerboard of the track tiles, lane changes by every kind of
// input, the countdown, the meter and what the finish banks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/GameSceneManager.h"
#include "game/core/SoundManager.h"
#include "game/pets/PetGameScene.h"
#include "game/pets/RunnerItems.h"
#include "game/pets/RunnerLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/PetManeger.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// Drives the runner scene frame by frame and checks it from inside, reading the lists, texts and
// flags of PetGameScene. The fixture starts the engine, the scratch save and the services; Open
// then sets the saved data, loads petGame and keeps the scene in game_, so it must come before any
// helper that reads the pet or the track. Sounds arrive through a listener that adds each name to
// heard_, and clearing that list sets where counting starts. Collision tests wait out the
// countdown, empty the track and lay their own letters or obstacles, so that the random rows
// cannot disturb the counts.
constexpr float kFrame = 1.0f / 60.0f;

class RunnerTest : public game_test::GameWorld {
  protected:
    // A fatal failure inside StartEngine returns only from StartEngine, hence the wrapper that
    // ends SetUp too. DataManager::Instance is asserted after the first step because Save()
    // dereferences it unchecked.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        OpenScratchSave("pp_runner");
        UseAssets();
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        runner::RegisterRunner();
        // An empty hall is enough: the finish and back tests look only at the name of the active
        // scene.
        engine::SceneManager::Register("hall", [] {});
        // The callback gets a view of the text, and emplace_back makes a string of its own from
        // it. Other kinds of event are passed over.
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") heard_.emplace_back(text);
        });
        AddGameServices(true);
        Step();
        ASSERT_NE(DataManager::Instance, nullptr);
        ASSERT_NE(PetManeger::Instance, nullptr);
    }
    AllGameData& Save() { return DataManager::Instance->MainData; }

    // Opens the runner with the puppy chosen and the finals finished, the given stars saved.
    PetGameScene* Open(uint64_t seed = 3, int stars = 50, bool finals = true) {
        // The seed comes before the load, so that what is drawn while the scene is built repeats
        // from run to run. The pet, the finals and the stars are saved before it too, for the
        // scene to find.
        engine::Random::Seed(seed);
        Save().PetName.AddKeyValue("puppy", 1);
        Save().PetName.ChangeValue(std::string("puppy"));
        if (finals) Save().AlphabetLearnType.AddKeyValue("单韵母", 80);
        Save().StarNum.ChangeValue(stars);
        engine::SceneManager::LoadSceneImmediate("petGame");
        Step();
        game_ = PetGameScene::Instance.get();
        // Sounds made while opening are dropped, so a test counts only what follows.
        heard_.clear();
        return game_;
    }
    // For tests that count frames: Step(30) is half a second of game time.
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::Step(kFrame);
    }
    static void Wait(float seconds) { engine::Engine::RunFor(seconds); }
    int Heard(const std::string& name) const {
        return static_cast<int>(std::count(heard_.begin(), heard_.end(), name));
    }
    // rfind with start 0 can match only at the beginning, so this counts each sound whose name
    // starts with the puppy's prefix, whichever one was played.
    int Voices() const {
        return static_cast<int>(
            std::count_if(heard_.begin(), heard_.end(),
                          [](const std::string& s) { return s.rfind("pet/puppy/", 0) == 0; }));
    }
    float PetY() const { return game_->petObj->transform()->localPosition().y; }
    float PetX() const { return game_->petObj->transform()->localPosition().x; }
    // Takes every item off the track, so that a test lays out its own.
    void ClearTrack() {
        // A copy is walked, so the loop stays valid whatever EnqueueItem does to _itemList.
        auto items = game_->_itemList;
        for (auto& i : items) game_->EnqueueItem(i.get());
        // EnqueueItem leaves an item where it lies, so the pooled ones are moved away here, or the
        // pet could still run into them. Obstacles in _basePetList are not touched.
        for (auto& i : game_->_cacheQueue) i->transform()->SetLocalPosition(game_->outPos);
    }
    // A letter item at x ahead of the pet, in the pet's lane.
    GameObject* LetterAhead(float dx) {
        GameObject* item = game_->DequeueItem();
        item->SetParent(game_->bgParent.get(), false);
        // Items lie at y -180 or 180 while the pet's lanes are -180 and 110, so the sign of the
        // pet's y picks the lane, not its value: a pet at 110 gets its letter at 180.
        item->transform()->SetLocalPosition({PetX() + dx, PetY() < 0 ? -180.0f : 180.0f, 0});
        game_->SetRandomLetter(item);
        // Listed like the scene's own items, so that a later ClearTrack finds it and pools it.
        game_->_itemList.emplace_back(item);
        return item;
    }

    // Null until Open has run, and not owned. The finish and back tests no longer read it once
    // they have left for the hall.
    PetGameScene* game_ = nullptr;
    std::vector<std::string> heard_;
};

// ---- rows -----------------------------------------------------------------------------------

TEST(RunnerRows, TheDrawsGiveTheSlotsUsedOnceEach) {
    // Each draw names a slot and repeated draws fall together: 3, 1, 3, 1, 3 fills slots 1 and 3.
    // Five draws therefore give at least one item and at most five.
    struct Case {
        std::array<int, 5> draws;
        std::array<bool, 5> used;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, {true, false, false, false, false}},
        {{4, 4, 4, 4, 4}, {false, false, false, false, true}},
        {{3, 1, 3, 1, 3}, {false, true, false, true, false}},
        {{4, 3, 2, 1, 0}, {true, true, true, true, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(PetGameScene::RowSlots(c.draws), c.used);
}

TEST_F(RunnerTest, RowsHoldOneToFiveItemsInDistinctSlotsAndAnObstacleEndsTheRow) {
    ASSERT_NE(Open(), nullptr);
    int obstacles = 0;
    std::set<size_t> sizes;
    for (int row = 0; row < 400; ++row) {
        ClearTrack();
        // ClearTrack keeps the obstacles, so a longer list after the call is the sign that this
        // row got one.
        size_t before = game_->_basePetList.size();
        // Slot 0 lies 900 before x0 and the slots are 350 apart, so slot 4 is at x0 + 500. Rows
        // 5000 apart cannot overlap.
        const float x0 = 100000.0f + 5000.0f * static_cast<float>(row);
        game_->SetColliderItem(x0);
        std::set<int> slots;
        for (auto& item : game_->_itemList) {
            float dx = item->transform()->localPosition().x - (x0 - 900);
            // Rounding finds the nearest slot and the next check proves the item is exactly there:
            // a dx of 700 is slot 2, while 710 would round to 2 as well and then fail.
            int slot = static_cast<int>(std::lround(dx / 350));
            ASSERT_NEAR(dx, 350.0f * static_cast<float>(slot), 0.01f);
            EXPECT_TRUE(slots.insert(slot).second) << "two items in slot " << slot;
            float y = item->transform()->localPosition().y;
            EXPECT_TRUE(y == -180 || y == 180) << y;
            EXPECT_NE(PetGameScene::LetterOf(item.get()), nullptr);
        }
        size_t placed = slots.size();
        if (game_->_basePetList.size() > before) {
            ++obstacles;
            float dx = game_->_basePetList.back()->transform()->localPosition().x - (x0 - 900);
            int slot = static_cast<int>(std::lround(dx / 350));
            // The set is sorted, so rbegin is the furthest letter. A row may hold an obstacle
            // alone, hence the check for empty first.
            EXPECT_TRUE(slots.empty() || *slots.rbegin() < slot) << "an item after the obstacle";
            ++placed;
        }
        EXPECT_GE(placed, 1u);
        EXPECT_LE(placed, 5u);
        sizes.insert(placed);
    }
    EXPECT_GT(obstacles, 0);
    EXPECT_EQ(sizes.size(), 5u) << "every row size from 1 to 5 turns up";
}

TEST_F(RunnerTest, WithNoTypeFinishedTheLettersComeFromTheTypeBeingLearned) {
    // Nothing finished, or only a saved group that is no letter type.
    for (const char* saved : {"", "not-a-type"}) {
        SCOPED_TRACE(saved);
        if (*saved) Save().AlphabetLearnType.AddKeyValue(saved, 0);
        // Passing false keeps Open from saving 单韵母 as finished, so the tiles of that type found
        // below come from the fallback and not from a finished type.
        ASSERT_NE(Open(3, 0, false), nullptr);
        ASSERT_FALSE(game_->_itemList.empty());
        for (auto& item : game_->_itemList) {
            Alphabet* tile = PetGameScene::LetterOf(item.get());
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->GetLetter()->letterType, GameDefine::LetterType::单韵母);
        }
    }
}

// ---- the pool -------------------------------------------------------------------------------

TEST_F(RunnerTest, ThePoolHandsOutTheOldestItemOnceAndGrowsWhenEmpty) {
    ASSERT_NE(Open(), nullptr);
    ClearTrack();
    std::vector<GameObject*> order;
    // The order of the queue is noted before anything is taken, since the hand-outs are compared
    // with it one by one.
    for (auto& r : game_->_cacheQueue) order.push_back(r.get());
    ASSERT_GE(order.size(), 16u);
    // An item pooled twice (eaten where it lies on the track) is still handed out once.
    game_->EnqueueItem(order[0]);
    std::set<GameObject*> handed;
    for (size_t i = 0; i < order.size(); ++i) {
        GameObject* item = game_->DequeueItem();
        EXPECT_EQ(item, order[i]);
        handed.insert(item);
    }
    EXPECT_EQ(handed.size(), order.size());
    // Had the second pooling of order[0] added an entry, the queue would still hold one after
    // order.size() calls.
    EXPECT_TRUE(game_->_cacheQueue.empty());
    GameObject* fresh = game_->DequeueItem();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(handed.count(fresh), 0u);
    EXPECT_EQ(fresh->tag(), "letter");
}

TEST_F(RunnerTest, APooledItemLosesItsLetterAndShowsAPictureWhereItLies) {
    ASSERT_NE(Open(), nullptr);
    GameObject* item = game_->_itemList.front().get();
    Vector3 at = item->transform()->localPosition();
    game_->EnqueueItem(item);
    Step();
    EXPECT_EQ(PetGameScene::LetterOf(item), nullptr);
    EXPECT_EQ(item->childCount(), 1);
    EXPECT_TRUE(item->child(0)->GetComponent<engine::Image>()->sprite);
    // Pooling must not move the item: one eaten by an obstacle stays on the track as a picture
    // that the pet can still run into, which the next test relies on.
    EXPECT_EQ(item->transform()->localPosition().x, at.x);
    EXPECT_TRUE(game_->inPool(item));
}

// ---- trigger areas --------------------------------------------------------------------------

TEST_F(RunnerTest, ALetterRunIntoSpeaksAndFliesAStarAnEatenOneGivesTheSoundOnly) {
    ASSERT_NE(Open(), nullptr);
    // 3.6 s gets past the countdown, so the letters laid next are ahead of a running pet.
    Wait(3.6f);
    ClearTrack();
    GameObject* letter = LetterAhead(300);
    GameObject* eaten = LetterAhead(700);
    Alphabet* tile = PetGameScene::LetterOf(letter);
    ASSERT_NE(tile, nullptr);
    // The name of the voice, id and pitch joined by a dash, is built now, while the tile surely
    // still holds its letter.
    const std::string voice =
        std::to_string(tile->GetLetter()->id) + "-" + std::to_string(tile->pitch());
    // An obstacle walks over the second item and eats its letter.
    game_->SetColliderPet(eaten->transform()->localPosition());
    Step(2);
    EXPECT_EQ(PetGameScene::LetterOf(eaten), nullptr);
    // Sounds of the obstacle's meal are dropped, so that the counts below belong to the pet's run
    // alone.
    heard_.clear();
    Wait(2.0f);
    EXPECT_EQ(game_->collected(), 1);
    EXPECT_EQ(Heard(voice), 1) << ::testing::PrintToString(heard_);
    // Gold twice for the letter (the bump and the star), once for the eaten item.
    EXPECT_EQ(Heard("game/Gold"), 3);
    // collected() rises on contact but starNum only when the star lands, so the two seconds have
    // to cover the flight as well.
    EXPECT_EQ(game_->starNum, 1);
    EXPECT_EQ(game_->starTxt->text, "1");
}

TEST_F(RunnerTest, RunningIntoAnObstaclePlaysTheErrorSoundMakesItJumpAndCostsNothing) {
    ASSERT_NE(Open(), nullptr);
    Wait(3.6f);
    ClearTrack();
    game_->SetColliderPet({PetX() + 300, PetY(), 0});
    GameObject* obstacle = game_->_basePetList.back().get();
    auto* animator = obstacle->child(0)->child(0)->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // The jump plays once; the obstacle then stands idle again.
    bool jumped = false;
    // The state is looked at after each of the 120 frames, because the jump may be over before the
    // two seconds are.
    for (int f = 0; f < 120; ++f) {
        Step();
        jumped = jumped || animator->currentState() == "jump";
    }
    EXPECT_EQ(Heard("game/click_error"), 1);
    EXPECT_TRUE(jumped);
    EXPECT_EQ(game_->collected(), 0);
    EXPECT_EQ(Save().StarNum.DataInt(), 50);
}

TEST_F(RunnerTest, ObstaclesWalkForwardAtAHundredAndSoComeTowardThePet) {
    ASSERT_NE(Open(), nullptr);
    Wait(3.6f);
    ClearTrack();
    // In the other lane, far enough ahead that nothing meets within the half second.
    game_->SetColliderPet({PetX() + 1200, PetY() < 0 ? 180.0f : -180.0f, 0});
    GameObject* obstacle = game_->_basePetList.back().get();
    const float x0 = obstacle->transform()->localPosition().x;
    const float gap0 = x0 - PetX();
    Step(30);
    const float seconds = 30 * kFrame;
    // Half a second at 100 moves the obstacle by 50. The gap closes by the difference of the
    // speeds: with a _speed of 300 it would shrink by 200 * 0.5 = 100.
    EXPECT_NEAR(obstacle->transform()->localPosition().x - x0, 100 * seconds, 0.01f);
    EXPECT_NEAR(gap0 - (obstacle->transform()->localPosition().x - PetX()),
                (game_->_speed - 100) * seconds, 0.01f)
        << "the pet closes in on the obstacle walking toward it on the screen";
}

// ---- the track ------------------------------------------------------------------------------

TEST_F(RunnerTest, EachTileDrawsACheckerboardInOneOfItsTwoPhases) {
    std::set<int> phases;
    // The phase is random, so seeds are tried until both have turned up. After seed 11 the loop
    // gives up and the last check fails.
    for (uint64_t seed = 1; seed < 12 && phases.size() < 2; ++seed) {
        engine::Random::Seed(seed);
        GameObject* tile = GameObject::Create("tile");
        tile->AddComponent<BGcell>();
        Step();
        std::set<std::pair<int, int>> cells;
        for (int k = 0; k < tile->childCount(); ++k) {
            engine::Transform* t = tile->child(k)->transform();
            Vector3 p = t->localPosition();
            // Turns a position back into column and row: cell (i, j) lies at x = -1400 + 200 * i,
            // y = 600 - 200 * j, so (0, 0) is at (-1400, 600) and (14, 6) at (1400, -600).
            int i = static_cast<int>(std::lround((p.x + 1400) / 200));
            int j = static_cast<int>(std::lround((600 - p.y) / 200));
            ASSERT_TRUE(i >= 0 && i < 15 && j >= 0 && j < 7);
            cells.insert({i, j});
            EXPECT_EQ(t->sizeDelta(), Vector2(200, 200));
            auto* img = tile->child(k)->GetComponent<engine::Image>();
            EXPECT_FLOAT_EQ(img->color.a, 0.4f);
            EXPECT_FALSE(img->raycastTarget);
        }
        // Every other cell: no two neighbours, and the phase is that of the corner cell.
        int phase = cells.count({0, 0}) ? 1 : 0;
        // 15 by 7 cells make 105, an odd number, so the phase that fills the corner has 53 cells
        // and the other 52.
        EXPECT_EQ(cells.size(), phase == 1 ? 53u : 52u);
        for (auto [i, j] : cells) {
            EXPECT_FALSE(cells.count({i + 1, j}) || cells.count({i, j + 1}));
            // In phase 1 the corner gives 1 + 0 + 0, which is odd, so it is filled; in phase 0 the
            // filling starts with its neighbours (1, 0) and (0, 1).
            EXPECT_EQ((phase + i + j) % 2, 1);
        }
        phases.insert(phase);
        GameObject::DestroyImmediate(tile);
    }
    EXPECT_EQ(phases.size(), 2u);
}

// ---- lanes ----------------------------------------------------------------------------------

TEST_F(RunnerTest, EveryKindOfInputChangesLaneAtOnceWithThePetsVoice) {
    // No wait follows, so the first inputs fall within the countdown: a lane change does not need
    // the run to have begun.
    ASSERT_NE(Open(), nullptr);
    using T = engine::InputEvent::Type;
    auto key = [](engine::KeyCode k) {
        engine::InputEvent e;
        e.type = T::KeyDown;
        e.key = k;
        engine::Input::Push(e);
        Step();
    };
    auto at = [](float x, float y) { return engine::Screen::CanvasToScreen({x, y}); };
    // Press, move and release take a frame each, as a real gesture is spread over time. The way
    // across is 400 and the rise only 10, so the direction is clear.
    auto swipe = [&](float from, float to) {
        engine::Input::Push({T::PointerDown, at(from, 100)});
        Step();
        engine::Input::Push({T::PointerMove, at((from + to) / 2, 100)});
        engine::Input::Push({T::PointerMove, at(to, 110)});
        Step();
        engine::Input::Push({T::PointerUp, at(to, 110)});
        Step();
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        float lane;
    };
    // The order matters: lanes alternate, so each case after the first starts in the opposite lane
    // and has to cause a real change. Both swipes begin on the half opposite to their direction,
    // so a press taken for a tap would end in the wrong lane.
    const Case cases[] = {
        {"right arrow key", [&] { key(engine::KeyCode::RightArrow); }, 110},
        {"left arrow key", [&] { key(engine::KeyCode::LeftArrow); }, -180},
        {"tap on the right half", [&] { TapAt(at(500, 150)); }, 110},
        {"tap on the left half", [&] { TapAt(at(-500, 150)); }, -180},
        {"swipe to the right", [&] { swipe(-200, 200); }, 110},
        {"swipe to the left", [&] { swipe(300, -100); }, -180},
        {"right button", [&] { Tap(runner::kArrowRight); }, 110},
        {"left button", [&] { Tap(runner::kArrowLeft); }, -180},
    };
    for (const Case& c : cases) {
        heard_.clear();
        c.act();
        EXPECT_EQ(PetY(), c.lane) << c.what;
        // Exactly one voice means one change per gesture; a button press that also counted as a
        // tap on its half of the screen could play two.
        EXPECT_EQ(Voices(), 1) << c.what;
    }
}

// ---- countdown, meter and finish -----------------------------------------------------------

TEST_F(RunnerTest, TheCountdownHoldsTheMeterAtZeroThenTheRunStopsAtTheDistance) {
    ASSERT_NE(Open(), nullptr);
    // The times add up from the opening: no digit at 0.45 s, the 3 at 0.55 s, three tips heard but
    // no run yet at 3.35 s, and the run under way at 3.65 s.
    Wait(0.45f);
    EXPECT_FALSE(game_->TimeTip->gameObject()->activeSelf());
    Wait(0.1f);
    EXPECT_TRUE(game_->TimeTip->gameObject()->activeSelf());
    EXPECT_EQ(game_->TimeTip->sprite, game_->numSprite[3]);
    Wait(2.8f);  // 3.35 s
    EXPECT_FALSE(game_->_ready);
    EXPECT_EQ(game_->meterTxt->text, "0");
    EXPECT_EQ(Heard("game/readyTip"), 3);
    Wait(0.3f);
    EXPECT_TRUE(game_->_ready);
    EXPECT_FALSE(game_->TimeTip->gameObject()->activeSelf());
    EXPECT_NE(game_->meterTxt->text, "0");
    // The run starts between 3.35 s and 3.65 s and ends between 36.65 s and 36.95 s, so the 10000
    // takes about 33 s. A change of speed or distance shifts these waits.
    Wait(33.0f);  // 36.65 s: just short of the finish
    EXPECT_FALSE(game_->_gameStop);
    Wait(0.3f);
    EXPECT_TRUE(game_->_gameStop);
    EXPECT_EQ(game_->meterTxt->text, "10000");
    float x = PetX();
    Wait(1.0f);
    EXPECT_EQ(PetX(), x) << "nothing moves after the finish";
    EXPECT_EQ(game_->meterTxt->text, "10000");
    EXPECT_TRUE(game_->addTipObj->activeSelf());
    EXPECT_FALSE(game_->arrowLeft->activeInHierarchy());
}

TEST_F(RunnerTest, TheFinishBanksEveryLetterCollectedStarsInFlightIncluded) {
    ASSERT_NE(Open(), nullptr);
    Wait(3.6f);
    // Three letters collected earlier, one star still flying when the finish comes.
    game_->MoveRunTo(game_->_distance - 400);
    ClearTrack();
    LetterAhead(150);
    // At 10000 in about 33 s, the 0.8 s of waits here use up some 240 of the 400 left, so the
    // finish does not come early.
    Wait(0.5f);
    LetterAhead(120);
    Wait(0.3f);
    ASSERT_EQ(game_->collected(), 2);
    game_->MoveRunTo(game_->_distance - 8);  // two frames to go
    // Laid on the pet itself, so that it is touched within the two frames left.
    LetterAhead(0);
    Step(1);
    Step(1);
    EXPECT_TRUE(game_->_gameStop);
    EXPECT_EQ(game_->collected(), 3);
    EXPECT_LT(game_->starNum, 3) << "a star is still in flight";
    // 50 saved plus 3 collected. The finish banks collected() and not starNum, which still lacks
    // the star in flight.
    EXPECT_EQ(Save().StarNum.DataInt(), 53);
    EXPECT_EQ(game_->addStarTxt->text, "3");
    EXPECT_EQ(game_->originTxt->text, "50");
    EXPECT_FALSE(game_->endBtn->activeSelf());
    Wait(2.6f);
    // The save is right at once, while the panel's figure starts at 50 and has reached 53 by now.
    // The end button, hidden at first, is out by then too.
    EXPECT_EQ(game_->originTxt->text, "53");
    EXPECT_EQ(game_->starTxt->text, "3");
    EXPECT_TRUE(game_->endBtn->activeSelf());
    EXPECT_EQ(Save().StarNum.DataInt(), 53) << "a landing star adds nothing more";
    Tap(runner::kEndBtn);
    Step(2);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "hall");
}

TEST_F(RunnerTest, BackMidRunBanksTheLettersCaughtSoFarOnce) {
    ASSERT_NE(Open(), nullptr);
    // During the countdown there is nothing to bank.
    Wait(1.0f);
    ASSERT_NE(GameObject::Find(runner::kBackBtn), nullptr);
    Wait(2.6f);
    ClearTrack();
    LetterAhead(150);
    Wait(0.4f);
    LetterAhead(120);
    Step(20);
    ASSERT_EQ(game_->collected(), 2);
    EXPECT_LT(game_->starNum, 2) << "a star is still in flight";
    Tap(runner::kBackBtn);
    Step(2);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "hall");
    // 50 plus the two letters, the one whose star is still flying included; 54 would mean that
    // leaving the scene banked them a second time.
    EXPECT_EQ(Save().StarNum.DataInt(), 52);
    EXPECT_EQ(StoredStars(), 52);
}

}  // namespace
