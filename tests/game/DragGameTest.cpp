// Tests of the drag game driven through the board's pointer events: drops on and off the
// eater with and without a pet, send-backs, fruit pictures, tongues, the pet walk, rewards
// and the end panel.
#include <gtest/gtest.h>
#include <cmath>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/GameSceneManager.h"
#include "game/core/SoundManager.h"
#include "game/pets/DragAlphabetGame.h"
#include "game/pets/DragGameGuide.h"
#include "game/pets/DragGameLayout.h"
#include "game/pets/FruitxItem.h"
#include "game/save/DataManager.h"
#include "game/widgets/Alphabet.h"
#include "game/widgets/LetterWrite.h"
#include "game/widgets/PetManeger.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"
#include "game/widgets/WordCell.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// Plays the drag game as a child would, by queuing pointer events and stepping engine frames, then
// reads the board's fields, the saved data and the sounds played. SetUp starts the engine, a
// scratch save and the services, and records sounds and log lines. Open then loads a board into
// game_, which Screen, Item, CellOf and the other board helpers read, so it has to come before
// them. Tap and DragTo step a frame after each event, and the tests wait out the exact times of
// slides, walks and stars between their checks.
constexpr float kFrame = 1.0f / 60.0f;

class DragGameTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        OpenScratchSave("pp_drag");
        UseAssets();
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        drag_game::RegisterDragGame();
        // Listening starts before the services are added, so sounds and log lines from their
        // start-up are recorded too.
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") heard_.emplace_back(text);
            if (kind == "log") logged_.emplace_back(text);
        });
        managers_ = AddGameServices(true);
        engine::Engine::Step(kFrame);
        ASSERT_NE(DataManager::Instance, nullptr);
        ASSERT_TRUE(AlphabetManeger::Instance);
        ASSERT_TRUE(LetterWrite::Instance);
        ASSERT_NE(PetManeger::Instance, nullptr);
    }
    AllGameData& Save() { return DataManager::Instance->MainData; }

    void Learned(int count) {
        // Keys run from 100 upward, so count letters give count distinct entries: Learned(3) adds
        // "100", "101" and "102".
        for (int i = 0; i < count; ++i)
            Save().AlphabetLearn.AddKeyValue(std::to_string(100 + i), 1);
    }

    // Opens the board for the lesson letter id, with the pet of that name ("" for none).
    DragAlphabetGame* Open(int letterId, const std::string& pet = "", uint64_t seed = 7) {
        // The seed is set before the scene loads, so the same letter, pet and seed lay out the
        // same board.
        engine::Random::Seed(seed);
        LetterWrite::Instance->SetLearnLetter(AlphabetManeger::Instance->GetLetter(letterId));
        // An empty name leaves the saved pet as it is. A test that goes from a board with a pet to
        // one without has to clear PetName itself.
        if (!pet.empty()) Save().PetName.ChangeValue(std::string(pet));
        engine::SceneManager::LoadSceneImmediate("dragGame");
        Step();
        GameObject* board = GameObject::Find(drag_game::kBoard);
        game_ = board ? board->GetComponent<DragAlphabetGame>() : nullptr;
        // Sounds made while the board opens are dropped here, so Heard counts only what the test
        // causes afterwards.
        heard_.clear();
        return game_;
    }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::Step(kFrame);
    }
    static void Wait(float seconds) { engine::Engine::RunFor(seconds); }

    // A point of the board's space on the screen.
    Vector2 Screen(Vector2 boardPoint) const {
        // Board points are measured from the middle of the board, so the rectangle's centre is
        // added before the local-to-world step; the result is then taken from canvas to screen.
        engine::Transform* t = game_->transform();
        Vector2 canvas = t->LocalToWorld().Apply(boardPoint + t->rect().center());
        return engine::Screen::CanvasToScreen(canvas);
    }
    static void Push(engine::InputEvent::Type type, Vector2 screen) {
        engine::Input::Push({type, screen});
    }

    void Tap(Vector2 boardPoint) {
        Push(engine::InputEvent::Type::PointerDown, Screen(boardPoint));
        Step();
        Push(engine::InputEvent::Type::PointerUp, Screen(boardPoint));
        Step();
    }
    // Presses at from, moves in steps to to, releases there.
    void DragTo(Vector2 from, Vector2 to, int steps = 6) {
        // The cast to float keeps k / steps from being an integer division, which would stay 0
        // until the last move. From (0, 0) to (600, 0) in six steps the moves land 100 apart, the
        // last one exactly on the target, and the whole drag takes eight frames.
        Push(engine::InputEvent::Type::PointerDown, Screen(from));
        Step();
        for (int k = 1; k <= steps; ++k) {
            Push(engine::InputEvent::Type::PointerMove,
                 Screen(from + (to - from) * (static_cast<float>(k) / steps)));
            Step();
        }
        Push(engine::InputEvent::Type::PointerUp, Screen(to));
        Step();
    }

    // A point of the pet's spot outside the eater's rectangle.
    Vector2 OnlyOnPetSpot() const {
        engine::Transform* spot = game_->targetObj2->transform();
        engine::Transform* eater = game_->targetObj->transform();
        // The point lies 10 inside the spot's right edge. The check that follows makes sure it is
        // also to the right of the eater, or a drop there would not tell the two targets apart.
        Vector2 p = spot->anchoredPosition() + Vector2(spot->size().x / 2 - 10, 0);
        EXPECT_GT(p.x, eater->anchoredPosition().x + eater->size().x / 2);
        return p;
    }

    // Eaten items leave itemObj, so an index means a different item after each meal and Item(0) is
    // the first one still left. An index past the end throws.
    GameObject* Item(size_t i) const { return game_->itemObj.at(i).get(); }
    static Vector2 Pos(GameObject* go) { return go->transform()->anchoredPosition(); }
    int Stars() { return Save().StarNum.DataInt(); }
    int Heard(const std::string& name) const {
        return static_cast<int>(std::count(heard_.begin(), heard_.end(), name));
    }
    // Searches the cell map backwards, from holder to cell; -1 means the item holds no cell.
    int CellOf(GameObject* item) const {
        for (const auto& [cell, holder] : game_->_itemPosDic) {
            if (holder.get() == item) return cell;
        }
        return -1;
    }
    std::string AnimState() const {
        // The animator sits on the pet's first child. Without a pet the state is an empty string,
        // which matches none of the states the tests expect.
        GameObject* pet = game_->_pet.get();
        auto* animator = pet ? pet->child(0)->GetComponent<engine::Animator>() : nullptr;
        return animator ? animator->currentState() : "";
    }

    DragAlphabetGame* game_ = nullptr;
    GameObject* managers_ = nullptr;
    std::vector<std::string> heard_;
    std::vector<std::string> logged_;
};

// ---- the board as it opens ----------------------------------------------------------------

TEST_F(DragGameTest, AFinalPutsItsToneRowOnSevenItemsInSevenDistinctCells) {
    ASSERT_TRUE(Open(31));
    ASSERT_EQ(game_->itemObj.size(), 7u);
    std::set<int> cells;
    const int tones[] = {1, 1, 2, 3, 4, 1, 1};  // item 0 keeps tone 0 (heard in 1); 5 is tone 0
    for (size_t i = 0; i < 7; ++i) {
        GameObject* item = Item(i);
        // Names split the seven items into five fruits, 0 to 4, and two bombs, 5 and 6.
        EXPECT_EQ(item->name(), i < 5 ? "itemFruit" : "itemBomb") << i;
        auto tiles = item->GetComponentsInChildren<Alphabet>();
        ASSERT_EQ(tiles.size(), 1u) << i;
        EXPECT_EQ(tiles[0]->GetLetter()->id, 31);
        EXPECT_EQ(tiles[0]->pitch(), tones[i]) << i;
        // The letter sits on the right of the fruit, level with it.
        EXPECT_GT(tiles[0]->transform()->localPosition().x, 0) << i;
        EXPECT_EQ(tiles[0]->transform()->localPosition().y, 0) << i;
        // With raycasts off, a press on the badge goes through to the item below it, so the letter
        // can be used to grab the fruit.
        EXPECT_FALSE(tiles[0]->GetComponent<engine::Image>()->raycastTarget);
        int cell = CellOf(item);
        ASSERT_GE(cell, 0);
        EXPECT_EQ(Pos(item), game_->CellPosition(cell));
        // A set drops duplicates, so the size of 7 checked after the loop proves that no two items
        // share a cell.
        cells.insert(cell);
    }
    EXPECT_EQ(cells.size(), 7u);
    // Tones 1 to 4 show a mark; tone 0 shows none.
    EXPECT_NE(Item(2)->GetComponentsInChildren<Alphabet>()[0]->pitchObj(), nullptr);
    EXPECT_EQ(Item(5)->GetComponentsInChildren<Alphabet>()[0]->pitchObj(), nullptr);
    EXPECT_TRUE(GameObject::Find(drag_game::kEater));
}

TEST_F(DragGameTest, AnInitialShowsTheLessonWordOnTheFirstTwoItems) {
    // Which word comes out does not matter, as the checks below compare with its id. It is set
    // before Open because the board reads it while being built.
    WordPtr word = AlphabetManeger::Instance->GetRandomWord(1);
    ASSERT_TRUE(word);
    AlphabetManeger::Instance->SetLearnWord(word);
    ASSERT_TRUE(Open(1));
    for (size_t i = 0; i < 7; ++i) {
        auto cells = Item(i)->GetComponentsInChildren<WordCell>();
        auto tiles = Item(i)->GetComponentsInChildren<Alphabet>();
        // The two kinds of label exclude each other: an item with a word has no letter tile, and
        // the other way round.
        if (i < 2) {
            ASSERT_EQ(cells.size(), 1u) << i;
            EXPECT_EQ(cells[0]->GetWord()->id, word->id);
            EXPECT_GT(cells[0]->transform()->localPosition().x, 0) << i;
            EXPECT_FALSE(cells[0]->GetComponent<engine::Image>()->raycastTarget);
            EXPECT_TRUE(tiles.empty());
        } else {
            ASSERT_EQ(tiles.size(), 1u) << i;
            EXPECT_EQ(tiles[0]->GetLetter()->id, 1);
            EXPECT_TRUE(cells.empty());
        }
    }
}

TEST_F(DragGameTest, FruitPicturesFollowTheNumberOfLearnedLetters) {
    struct Case {
        int learned;
        int limit;
    };
    // The limit is one past the highest fruit number: 4 allows fruits 1 to 3 and 19 allows 1 to
    // 18. The pairs 4 and 5, and 74 and 75, sit on either side of a change, and 300 shows that the
    // limit stops growing.
    for (Case c : {Case{0, 4}, Case{4, 4}, Case{5, 5}, Case{74, 18}, Case{75, 19}, Case{300, 19}}) {
        EXPECT_EQ(DragAlphabetGame::FruitLimit(c.learned), c.limit) << c.learned;
    }
    // On real boards: a beginner sees fruits 01 to 03 only; from 75 on all 18 turn up.
    auto fruitsSeen = [&](int learned) {
        // Both lists are emptied first, since the second call would otherwise add to the letters
        // of the first.
        Save().AlphabetLearn.StringListClear();
        Save().AlphabetLearn.IntListClear();
        Learned(learned);
        std::set<std::string> seen;
        // Forty boards with five fruits each give 200 pictures, enough for all 18 kinds to turn
        // up. The seeds are fixed, so the outcome is the same on each run.
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            Open(31, "", seed);
            for (size_t i = 0; i < 5; ++i) {
                auto* fruit = Item(i)->GetComponent<FruitxItem>();
                seen.insert(fruit->itemImg->sprite ? fruit->itemImg->sprite->path : "none");
                // The fruit's number starts at character 20 of its path: "ui/item/fruitx_icon_" is
                // 20 long, so "ui/item/fruitx_icon_07" gives "07" and then 7. The eyes must belong
                // to that same fruit.
                EXPECT_EQ(fruit->eyeImg->sprite ? fruit->eyeImg->sprite->path : "none",
                          FruitxItem::EyePath(std::stoi(fruit->itemImg->sprite->path.substr(20))));
            }
        }
        return seen;
    };
    EXPECT_EQ(fruitsSeen(4),
              (std::set<std::string>{"ui/item/fruitx_icon_01", "ui/item/fruitx_icon_02",
                                     "ui/item/fruitx_icon_03"}));
    std::set<std::string> all;
    for (int i = 1; i <= 18; ++i) all.insert(FruitxItem::FruitPath(i));
    EXPECT_EQ(fruitsSeen(75), all);
}

TEST_F(DragGameTest, ASavedPetThatIsNoKindGivesTheBoardWithoutAPetAndOneLine) {
    ASSERT_TRUE(Open(31, "dragon"));
    EXPECT_FALSE(game_->hasPet());
    EXPECT_TRUE(GameObject::Find(drag_game::kEater));
    // Counting the lines that name the pet, instead of looking for one, also catches a message
    // that is repeated.
    int lines =
        static_cast<int>(std::count_if(logged_.begin(), logged_.end(), [](const std::string& l) {
            return l.find("dragon") != std::string::npos;
        }));
    EXPECT_EQ(lines, 1);
    // The eater works as usual, and the pet's spot does not count.
    DragTo(Pos(Item(0)), OnlyOnPetSpot());
    EXPECT_EQ(game_->itemObj.size(), 7u);
    DragTo(Pos(Item(0)), Pos(game_->targetObj.get()));
    EXPECT_EQ(game_->itemObj.size(), 6u);
}

// ---- drops --------------------------------------------------------------------------------

TEST_F(DragGameTest, DropsCountOnTheEaterAndWithAPetAlsoOnItsSpot) {
    struct Case {
        const char* pet;
        const char* target;  // Eater, PetTarget or none (an empty corner)
        bool eaten;
    };
    // With a pet the eater is switched off, yet a drop at its position still counts; without a pet
    // only the eater's own rectangle does.
    const Case cases[] = {
        {"", "Eater", true},    {"", "PetTarget", false},   {"", "none", false},
        {"cat", "Eater", true}, {"cat", "PetTarget", true}, {"cat", "none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pet) + " -> " + c.target);
        // Set here because Open skips an empty name, and a pet from an earlier case would
        // otherwise stay.
        Save().PetName.ChangeValue(std::string(c.pet));
        ASSERT_TRUE(Open(31, c.pet));
        EXPECT_EQ(game_->hasPet(), *c.pet != 0);
        EXPECT_EQ(game_->targetObj->activeSelf(), *c.pet == 0);
        Vector2 to{900, 500};
        if (std::string(c.target) == "Eater") to = Pos(game_->targetObj.get());
        if (std::string(c.target) == "PetTarget") to = OnlyOnPetSpot();
        GameObject* item = Item(3);
        // Read before the drag, because the star is saved as soon as the item is eaten and not
        // when it lands on the counter.
        int stars = Stars();
        DragTo(Pos(item), to);
        EXPECT_EQ(item->activeSelf(), !c.eaten);
        EXPECT_EQ(game_->itemObj.size(), c.eaten ? 6u : 7u);
        // The drag state is cleared after a release whether the item was eaten or not.
        EXPECT_EQ(game_->_dragObj.get(), nullptr);
        EXPECT_FALSE(game_->_bcanDrag);
        EXPECT_FALSE(game_->_bDraging);
        Wait(1.1f);
        EXPECT_EQ(Stars(), stars + (c.eaten ? 1 : 0));
    }
}

// The pet's drop rectangle goes with the pet: once it has walked across the board, food
// dropped on it counts, and food dropped where it stood at the start slides back.
TEST_F(DragGameTest, ThePetsDropRectangleFollowsThePet) {
    ASSERT_TRUE(Open(31, "puppy"));
    GameObject* pet = game_->_pet.get();
    const Vector2 start = pet->transform()->localPosition().xy();
    // Taken before the walk, as OnlyOnPetSpot reads where the spot is now and the spot moves with
    // the pet.
    const Vector2 startSpot = OnlyOnPetSpot();
    const Vector2 away{700, 420};
    Tap(away);  // an empty spot far from the start
    // The pet covers 150 units a second. From (0, -500) to (700, 420) is about 1156 units, so the
    // walk takes about 7.7 s, with 0.2 s to spare.
    Wait((away - start).Length() / 150 + 0.2f);
    const Vector2 now = pet->transform()->localPosition().xy();
    ASSERT_GT((now - start).Length(), 1000);
    GameObject* item = Item(0);
    DragTo(Pos(item), now);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_EQ(game_->itemObj.size(), 6u);
    // The first item is gone from the list, so Item(0) is now another one.
    GameObject* other = Item(0);
    DragTo(Pos(other), startSpot);
    EXPECT_TRUE(other->activeSelf());
    EXPECT_EQ(game_->itemObj.size(), 6u);
}

// An item's tone mark stands above its cell: the row below is drawn over it, never under.
TEST_F(DragGameTest, LowerRowsAreDrawnOverHigherOnesAfterEveryMove) {
    auto check = [&] {
        std::vector<GameObject*> onBoard;
        for (const auto& [cell, holder] : game_->_itemPosDic) onBoard.push_back(holder.get());
        for (GameObject* a : onBoard) {
            for (GameObject* b : onBoard) {
                // A higher sibling index is drawn later and so on top. Items of the same row are
                // not compared, since their order among themselves is free.
                if (Pos(a).y < Pos(b).y) {
                    EXPECT_GT(a->transform()->GetSiblingIndex(), b->transform()->GetSiblingIndex())
                        << a->name() << " at " << Pos(a).y << " under " << b->name() << " at "
                        << Pos(b).y;
                }
            }
        }
    };
    for (uint64_t seed : {1u, 2u, 7u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_TRUE(Open(31, "", seed));
        check();
        for (size_t i = 0; i < 3; ++i) {
            // Calls the move directly instead of through a missed drop, so the drawing order is
            // checked after each single hop without waiting.
            game_->RandomItemPos(Item(i));
            check();
        }
    }
}

TEST_F(DragGameTest, AMissSlidesBackAtOnceAndHopsToAnotherFreeCellHalfASecondLater) {
    ASSERT_TRUE(Open(34));
    GameObject* item = Item(2);
    const Vector2 start = Pos(item);
    const int cell = CellOf(item);
    // The cells of the other six items, noted before the drop, so that the new cell can be shown
    // to have been free.
    std::set<int> others;
    for (size_t i = 0; i < 7; ++i) {
        if (Item(i) != item) others.insert(CellOf(Item(i)));
    }
    DragTo(start, {900, 500});
    // On its way back: not there yet one frame after the release, home by 0.1 s.
    EXPECT_NE(Pos(item), start);
    // Six frames are 0.1 s after the frame that handled the release, and the item has to be
    // exactly home by then.
    Step(6);
    EXPECT_EQ(Pos(item), start);
    EXPECT_EQ(CellOf(item), cell);
    // This ends 0.5 s after the release frame with the item still at home; the next wait ends at
    // 0.65 s, so the hop must fall between the two.
    Wait(0.4f);
    EXPECT_EQ(Pos(item), start);
    Wait(0.15f);
    int now = CellOf(item);
    EXPECT_NE(now, cell);
    EXPECT_FALSE(others.count(now));
    EXPECT_EQ(Pos(item), game_->CellPosition(now));
    // Still seven entries, so the hop gave up the old cell when it took the new one.
    EXPECT_EQ(game_->_itemPosDic.size(), 7u);
    EXPECT_EQ(game_->itemObj.size(), 7u);
}

TEST_F(DragGameTest, PressingAnItemPlaysItsLetterInItsTone) {
    ASSERT_TRUE(Open(31));
    Push(engine::InputEvent::Type::PointerDown, Screen(Pos(Item(3))));
    Step();
    EXPECT_EQ(game_->_dragObj.get(), Item(3));
    EXPECT_TRUE(game_->_bcanDrag);
    // The clip's name is the letter's id and the tone. Item 3 has tone 3, so "31-3" is expected,
    // and once only.
    EXPECT_EQ(Heard("31-3"), 1);
    // Pressing an empty spot lets go of it.
    Push(engine::InputEvent::Type::PointerUp, Screen({900, 500}));
    Step();
    Push(engine::InputEvent::Type::PointerDown, Screen({900, 500}));
    Step();
    EXPECT_EQ(game_->_dragObj.get(), nullptr);
    EXPECT_FALSE(game_->_bcanDrag);
}

// ---- the tongues --------------------------------------------------------------------------

TEST_F(DragGameTest, TongueSpeedFollowsTheDistance) {
    struct Case {
        float dis, speed;
    };
    // The speed does not fall steadily with distance: 401 and 450 give 7, while 400 and 500 both
    // give 9. Further in, 200 gives 12 and 20 gives 3, so each of these limits belongs to the
    // nearer band except 500, which belongs to the farther one.
    for (Case c :
         {Case{450, 7}, Case{401, 7}, Case{500, 9}, Case{600, 9}, Case{400, 9}, Case{201, 9},
          Case{200, 12}, Case{100, 12}, Case{21, 12}, Case{20, 3}, Case{10, 3}, Case{0, 3}}) {
        EXPECT_EQ(DragAlphabetGame::TongueSpeed(c.dis), c.speed) << c.dis;
    }
}

TEST(DragGameAngle, IsTheDirectionCounterclockwiseFromRightInDegreesFromZeroTo360) {
    // For (1, 1) to (1 - √3, 0) the step is (-√3, -1), 30 degrees past the left, so 210. A step of
    // (3, -3) points 45 degrees below the right and is given as 315, not -45.
    const struct {
        Vector2 from, to;
        float degrees;
    } cases[] = {{{0, 0}, {5, 0}, 0},        {{0, 0}, {0, 5}, 90},
                 {{0, 0}, {-5, 0}, 180},     {{0, 0}, {0, -5}, 270},
                 {{0, 0}, {3, -3}, 315},     {{2, 3}, {3, 4}, 45},
                 {{10, 10}, {-10, 10}, 180}, {{1, 1}, {1 - 1.7320508f, 0}, 210}};
    for (const auto& c : cases) {
        EXPECT_NEAR(DragAlphabetGame::Angle(c.from, c.to), c.degrees, 1e-3)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    }
}

TEST_F(DragGameTest, ATapSendsATongueThatBringsTheItemBackToBeEaten) {
    ASSERT_TRUE(Open(31));
    GameObject* item = Item(6);
    Vector2 at = Pos(item);
    Push(engine::InputEvent::Type::PointerDown, Screen(at));
    Step();
    Push(engine::InputEvent::Type::PointerUp, Screen(at));
    Step();
    // One tongue grows toward the item, turned toward it, at the speed of its distance.
    GameObject* tongue = nullptr;
    // A resting tongue has length 0, so the one with a length is the one the tap sent out.
    for (auto& t : game_->tongueObj) {
        if (t->transform()->sizeDelta().x > 0) tongue = t.get();
    }
    ASSERT_NE(tongue, nullptr);
    Vector2 base = game_->WorldToBoard(tongue->transform()->position());
    float dis = (at - base).Length();
    float speed = DragAlphabetGame::TongueSpeed(dis);
    // The speed counts full lengths per second, so a tongue takes 1 / speed seconds to reach its
    // item at whatever distance. At 300 units and speed 9, the first frame adds 300 * 9 / 60 = 45.
    EXPECT_NEAR(tongue->transform()->sizeDelta().x, dis * speed * kFrame, 0.5f);
    // Turned toward the item: the direction from the base, counterclockwise from +x in [0, 360).
    float toward = std::atan2(at.y - base.y, at.x - base.x) * 57.29578f;
    // atan2 gives -180 to 180 degrees, so negative angles are moved up by a full turn to match the
    // range the tongue uses.
    if (toward < 0) toward += 360;
    EXPECT_NEAR(tongue->transform()->localEulerAngles().z, toward, 1e-3);
    // At full length the item hangs on the tip, and comes back with it.
    int frames = 0;
    // The item changes parent at the moment the tongue takes it. The limit of 120 frames lets the
    // test fail instead of looping forever if that does not happen.
    while (item->parent() == game_->gameObject() && frames < 120) {
        Step();
        ++frames;
    }
    ASSERT_EQ(item->parent(), tongue->child(0));
    EXPECT_NEAR(tongue->transform()->sizeDelta().x, dis, 0.5f);
    // One is added because the frame that handled the release already grew the tongue. Speed 9
    // should take ceil(60 / 9) = 7 frames, give or take one.
    EXPECT_NEAR(static_cast<float>(frames + 1), std::ceil(60 / speed), 1.0f);
    int stars = Stars();
    while (item->activeSelf() && frames < 240) {
        Step();
        ++frames;
    }
    EXPECT_FALSE(item->activeSelf());
    // The item is handed back to the board before it is switched off, so it does not ride out
    // again on the next use of this tongue.
    EXPECT_EQ(item->parent(), game_->gameObject());
    EXPECT_EQ(tongue->transform()->sizeDelta().x, 0);
    EXPECT_EQ(game_->itemObj.size(), 6u);
    EXPECT_EQ(Heard("game/Gold"), 1);
    Wait(1.05f);
    EXPECT_EQ(Stars(), stars + 1);
}

TEST_F(DragGameTest, ATapOnAnEmptySpotStillShootsATongueAndEatsNothing) {
    ASSERT_TRUE(Open(31));
    Tap({900, 500});
    bool shot = false;
    // The tongue is only just on its way after Tap's last frame, so this has to be read before the
    // wait, which gives it time to return.
    for (auto& t : game_->tongueObj) shot = shot || t->transform()->sizeDelta().x > 0;
    EXPECT_TRUE(shot);
    Wait(1.0f);
    EXPECT_EQ(game_->itemObj.size(), 7u);
    EXPECT_EQ(Heard("game/Gold"), 0);
}

// ---- the pet ------------------------------------------------------------------------------

TEST_F(DragGameTest, APetWalksToATappedItemAtItsPaceAndSnapsItUp) {
    ASSERT_TRUE(Open(31, "puppy"));
    GameObject* pet = game_->_pet.get();
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->parent(), game_->gameObject());
    EXPECT_EQ(pet->transform()->localPosition(), engine::Vector3(0, -500, 0));
    // With a pet the tongues are switched off, since the pet fetches the food itself.
    for (auto& t : game_->tongueObj) EXPECT_FALSE(t->activeSelf());
    GameObject* item = Item(0);
    Vector2 at = Pos(item);
    Tap(at);
    EXPECT_EQ(AnimState(), "walk");
    // The pet starts at (0, -500) and walks 150 units a second. An item 500 units away takes about
    // 3.33 s: at 3.23 s it must still be walking, and at 3.38 s it must have eaten.
    float d = (at - Vector2(0, -500)).Length();
    Wait(d / 150 - 0.1f);
    EXPECT_TRUE(item->activeSelf());
    EXPECT_EQ(AnimState(), "walk");
    Wait(0.15f);
    EXPECT_EQ(AnimState(), "attack");
    EXPECT_FALSE(item->activeSelf());
    EXPECT_NEAR(pet->transform()->localPosition().x, at.x, 0.01f);
    EXPECT_NEAR(pet->transform()->localPosition().y, at.y, 0.01f);
    // One snap, then it stands idle where it ate.
    Wait(1.0f);
    EXPECT_EQ(AnimState(), "idle_01");
}

TEST_F(DragGameTest, ASecondTapWhileThePetWalksCancelsTheFirstWalk) {
    ASSERT_TRUE(Open(31, "puppy"));
    GameObject* pet = game_->_pet.get();
    GameObject* item = Item(0);
    Tap(Pos(item));
    Wait(0.5f);
    // A tap on an empty spot: the item is let go and the pet turns to the new point.
    Vector2 spot{900, 500};
    Vector2 from = pet->transform()->localPosition().xy();
    Tap(spot);
    // The time in which the first walk would have reached the item, with 0.2 s to spare. If the
    // item is still there after that, the first walk was really cancelled.
    const float passItem = (Pos(item) - from).Length() / 150 + 0.2f;
    const float arrive = (spot - from).Length() / 150;
    // The empty spot has to be farther away than the item, or the pet would arrive before the
    // check on the cancelled walk means anything.
    ASSERT_LT(passItem, arrive);
    Wait(passItem);
    EXPECT_TRUE(item->activeSelf());
    EXPECT_EQ(AnimState(), "walk");
    Wait(arrive - passItem + 0.1f);
    EXPECT_EQ(AnimState(), "attack");
    EXPECT_NEAR(pet->transform()->localPosition().x, spot.x, 0.01f);
    // The pet snaps at an empty spot as well, but no item is lost.
    EXPECT_EQ(game_->itemObj.size(), 7u);
}

TEST_F(DragGameTest, AnItemThePetEatsDuringItsDragIsNotSentBack) {
    ASSERT_TRUE(Open(31, "puppy"));
    GameObject* item = Item(1);
    Vector2 at = Pos(item);
    // A tap sends the pet; the child then picks the same item up and drags it about until
    // the pet arrives and snaps it out of the drag.
    Tap(at);
    Push(engine::InputEvent::Type::PointerDown, Screen(at));
    Step();
    Push(engine::InputEvent::Type::PointerMove, Screen(at + Vector2(30, 0)));
    Step();
    // The whole walk measured from the start. Some frames have passed since the tap, so the pet
    // has arrived by the end of this wait.
    float walk = (at - Vector2(0, -500)).Length() / 150;
    Wait(walk);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_EQ(game_->itemObj.size(), 6u);
    // Moves and releases after the item was eaten must neither revive it nor leave the drag flags
    // set.
    Push(engine::InputEvent::Type::PointerMove, Screen({900, 500}));
    Step();
    Push(engine::InputEvent::Type::PointerUp, Screen({900, 500}));
    Step();
    EXPECT_FALSE(game_->_bDraging);
    EXPECT_FALSE(game_->_bcanDrag);
    // Longer than the slide home and the hop after a miss, so a send-back started by mistake would
    // show by now.
    Wait(1.2f);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_EQ(game_->itemObj.size(), 6u);
    EXPECT_EQ(Heard("game/Gold"), 1);
}

// ---- the end ------------------------------------------------------------------------------

TEST_F(DragGameTest, SevenItemsPaySevenStarsAndTheEndShowsOnceTwoSecondsAfterTheLastStar) {
    Save().StarNum.ChangeValue(5);
    ASSERT_TRUE(Open(31));
    GameObject* eater = game_->targetObj.get();
    // The last two go in the same second.
    for (int i = 0; i < 6; ++i) {
        DragTo(Pos(Item(0)), Pos(eater));
        // The first five stars have 1.2 s each to land. Only 0.3 s follows the sixth item, so its
        // star is still flying when the seventh is eaten.
        Wait(i < 5 ? 1.2f : 0.3f);
    }
    DragTo(Pos(Item(0)), Pos(eater));
    EXPECT_TRUE(game_->itemObj.empty());
    // Each star is the child's as soon as its item is eaten, and stored by the end of that
    // frame; the counter counts it in when it lands.
    EXPECT_EQ(Stars(), 5 + 7);
    EXPECT_EQ(StoredStars(), 5 + 7);
    engine::Text* counter = GameObject::Find("Num")->GetComponent<engine::Text>();
    EXPECT_EQ(counter->text, std::to_string(5 + 5));
    // The sixth star is about 1.3 s old after this wait and has landed; the seventh is 0.9 s old
    // and has not. The next 0.15 s brings it in, and the win sound comes with it.
    Wait(0.9f);
    EXPECT_EQ(Heard("game/Win01"), 0);
    EXPECT_EQ(counter->text, std::to_string(5 + 6));
    Wait(0.15f);
    EXPECT_EQ(counter->text, std::to_string(5 + 7));
    EXPECT_EQ(Heard("game/Win01"), 1);
    EXPECT_FALSE(game_->endTipObj->activeSelf());
    // Nearly 3 s after the last meal, just short of two seconds after the last star landed; the
    // next 0.15 s crosses that mark.
    Wait(1.9f);
    EXPECT_FALSE(game_->endTipObj->activeSelf());
    Wait(0.15f);
    EXPECT_TRUE(game_->endTipObj->activeSelf());
    // A further wait shows that the ending does not start again and that no star is paid twice.
    Wait(3);
    EXPECT_EQ(Heard("game/Win01"), 1);
    EXPECT_EQ(Heard("game/Gold"), 7);
    EXPECT_EQ(Stars(), 5 + 7);
    EXPECT_TRUE(game_->endShown());
}

TEST_F(DragGameTest, TheEndPanelLeadsToTheChartOrTheHall) {
    for (auto [button, scene] : {std::pair{drag_game::kNextLetterBtn, "Alphabet"},
                                 std::pair{drag_game::kHallBtn, "hall"}}) {
        engine::SceneManager::Register("Alphabet", [] { GameObject::Create("chart"); });
        engine::SceneManager::Register("hall", [] { GameObject::Create("hall"); });
        ASSERT_TRUE(Open(31));
        game_->endTipObj->SetActive(true);
        Step();
        GameObject* btn = GameObject::Find(button);
        ASSERT_NE(btn, nullptr);
        // Tap takes a point of the board, so the button's world position is converted first.
        Tap(game_->WorldToBoard(btn->transform()->position()));
        Step();
        EXPECT_EQ(engine::SceneManager::activeSceneName(), scene);
        // rfind with position 0 tests for a prefix, so a click sound counts whatever follows
        // "game/click". Open cleared the list, so each button is counted by itself.
        EXPECT_EQ(std::count_if(heard_.begin(), heard_.end(),
                                [](const std::string& s) { return s.rfind("game/click", 0) == 0; }),
                  1);
    }
}

TEST_F(DragGameTest, TheBoardSaysWhatToDoAndAHandShowsTheDragAfterFiveIdleSeconds) {
    struct Case {
        const char* pet;
        const char* clip;
    };
    for (Case c :
         {Case{"", DragGameGuide::kFeedFrogClip}, Case{"cat", DragGameGuide::kFeedPetClip}}) {
        SCOPED_TRACE(c.clip);
        // The scene is loaded by hand here because Open clears the recorded sounds after loading,
        // and the spoken instruction plays while the board opens.
        heard_.clear();
        LetterWrite::Instance->SetLearnLetter(AlphabetManeger::Instance->GetLetter(31));
        Save().PetName.ChangeValue(std::string(c.pet));
        engine::SceneManager::LoadSceneImmediate("dragGame");
        Step();
        game_ = GameObject::Find(drag_game::kBoard)->GetComponent<DragAlphabetGame>();
        EXPECT_NE(std::find(heard_.begin(), heard_.end(), c.clip), heard_.end());
        // Looked up afresh each time, because Find gives null while no hand is shown.
        auto hand = [] { return GameObject::Find(drag_game::kHand); };
        Wait(DragGameGuide::kIdleSeconds - 0.3f);
        EXPECT_EQ(hand(), nullptr) << "not before five seconds without a touch";
        Wait(0.5f);
        ASSERT_NE(hand(), nullptr);
        // It moves from the first item toward where items are fed.
        GameObject* item = game_->itemObj.front().get();
        // Without a pet the hand should point to the eater, and with one to the pet's spot.
        GameObject* target = c.pet[0] ? game_->targetObj2.get() : game_->targetObj.get();
        const float start =
            (hand()->transform()->anchoredPosition() - item->transform()->anchoredPosition())
                .Length();
        Wait(0.6f);
        const float later =
            (hand()->transform()->anchoredPosition() - item->transform()->anchoredPosition())
                .Length();
        EXPECT_GT(later, start + 50);
        // Moving away from the item is not enough: the hand must now be closer to the target than
        // the item is, so it went the right way.
        EXPECT_LT(
            (hand()->transform()->anchoredPosition() - target->transform()->anchoredPosition())
                .Length(),
            (item->transform()->anchoredPosition() - target->transform()->anchoredPosition())
                .Length());
        // A touch sends it away, and the wait starts again.
        Push(engine::InputEvent::Type::PointerDown, Screen({900, 500}));
        Step();
        EXPECT_EQ(hand(), nullptr);
        Push(engine::InputEvent::Type::PointerUp, Screen({900, 500}));
        Step();
        // 4.5 s after the touch there is still no hand. Had the idle time run on from before, it
        // would have passed five seconds long ago.
        Wait(DragGameGuide::kIdleSeconds - 0.5f);
        EXPECT_EQ(hand(), nullptr);
    }
}

TEST_F(DragGameTest, TheBackButtonGoesToTheHallKeepingTheStarsFed) {
    engine::SceneManager::Register("hall", [] { GameObject::Create("hall"); });
    ASSERT_NE(Open(31), nullptr);
    const int before = Save().StarNum.DataInt();
    DragTo(game_->itemObj.front()->transform()->anchoredPosition(),
           game_->targetObj->transform()->anchoredPosition());
    // Less than the second or so a star needs to land, so the child leaves while it is still
    // flying.
    Wait(0.5f);
    // The base class is named because this fixture's own Tap, which takes a point, hides the one
    // that takes an object's name.
    GameWorld::Tap(std::string(drag_game::kBackBtn));
    Step(2);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "hall");
    // The star is kept although it never reached the counter, since it was saved when the item was
    // eaten.
    EXPECT_EQ(Save().StarNum.DataInt(), before + 1);
}

}  // namespace
