// Tests of the hall over the real services and templates, driven the way a child does: the
// collected pictures, the walking pet, the area buttons, the information panel and the
// layout's touch targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/ShellLayout.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayScript.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/content/AlphabetManeger.h"
#include "game/core/AndroidSDK.h"
#include "game/core/Loading.h"
#include "game/core/SoundManager.h"
#include "game/hall/HallLayout.h"
#include "game/hall/StartScene.h"
#include "game/save/DataManager.h"
#include "game/widgets/LetterPicture.h"
#include "game/widgets/PetManeger.h"
#include "game/widgets/PetTemplates.h"
#include "game/widgets/WidgetTemplates.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::SceneManager;
using engine::Vector2;

// Opens the hall scene in a headless engine, steps it frame by frame and checks what it shows,
// which sounds it makes and which screen it leads to. The fixture seeds the random numbers,
// registers templates and scenes and listens to the log, so sounds and scene changes gather in
// events_ in the order they happen. Pictures and the pet go into the save data before OpenHall
// loads the scene. Touches go through the input queue, and events_ is cleared just before a touch
// whose exact sounds are compared.
constexpr float kFrame = 1.0f / 60.0f;

struct Event {
    std::string kind;
    std::string text;
};

// Accepts "game/click0" to "game/click4": ten characters of prefix and one digit. The length is
// tested first, so that reading sound[10] stays in range.
bool IsClick(const std::string& sound) {
    return sound.size() == 11 && sound.rfind("game/click", 0) == 0 && sound[10] >= '0' &&
           sound[10] <= '4';
}

// A rectangle in canvas units, as min and max corners.
struct Box {
    Vector2 min, max;
    // The comparisons are strict, so boxes exactly gap apart count as clear. With gap 16, x ranges
    // 0 to 100 and 116 to 200 do not overlap (116 < 116 fails), while 0 to 100 and 115 to 200 do
    // if their y ranges meet too.
    bool Overlaps(const Box& o, float gap = 0) const {
        return min.x < o.max.x + gap && o.min.x < max.x + gap && min.y < o.max.y + gap &&
               o.min.y < max.y + gap;
    }
    Vector2 size() const { return max - min; }
};

// Maps two opposite corners to the canvas and sorts them again, so a mirrored object still gives
// min below max. Two corners bound the object only while it is not rotated in the plane.
Box WorldBox(GameObject* go) {
    engine::Transform* t = go->transform();
    engine::Rect r = t->rect();
    engine::Affine m = t->LocalToWorld();
    Vector2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.width, r.y + r.height});
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// The glyph a letter picture shows (its body's sprite).
std::string GlyphOf(GameObject* picture) {
    // A picture without a body or sprite gives an empty string, so the caller's comparison fails
    // with a message instead of reading through null.
    engine::Image* body = letter_picture::Body(picture);
    return body && body->sprite ? body->sprite->path : std::string();
}

// An object counts as being under itself, and a null go gives false.
bool IsUnder(GameObject* go, GameObject* ancestor) {
    for (GameObject* g = go; g; g = g->parent()) {
        if (g == ancestor) return true;
    }
    return false;
}

class HallTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        OpenScratchSave("pp_hall");
        // An ASSERT inside a helper returns from that helper alone; the wrapper makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        UseAssets();
        engine::Random::Seed(20240611);
        RegisterWidgetTemplates();
        RegisterPetTemplates();
        shell::RegisterShellScenes();
        RegisterHall();
        // Listening starts before the services load, so events_ also holds the sounds of the
        // start-up. GameWorld::TearDown removes the listener while the fixture still exists, which
        // keeps the captured this valid.
        Listen([this](std::string_view kind, std::string_view text) {
            // The text is copied into strings because a view does not keep it alive after the
            // call.
            events_.push_back({std::string(kind), std::string(text)});
        });
        ASSERT_NO_FATAL_FAILURE(LoadServices());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // services without checking them again.
        ASSERT_NE(PetManeger::Instance, nullptr);
        ASSERT_NE(AndroidSDK::Instance, nullptr);
        ASSERT_NE(AlphabetManeger::Instance.get(), nullptr);
    }

    static AllGameData& Data() { return DataManager::Instance->MainData; }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    // Two writes are needed: the value names the chosen pet, and the entry under that name gives
    // its level. Level 3 is what the look "puppy_03" is checked against further down.
    static void ChoosePuppy() {
        Data().PetName.ChangeValue(std::string("puppy"));
        Data().PetName.AddKeyValue("puppy", 3);
    }
    // Opens the hall as the router does and lets it start.
    StartScene* OpenHall() {
        SceneManager::LoadScene("hall");
        // One frame is enough for a requested scene to become active, as the ToPetGame test relies
        // on; the second gives the new hall a further frame to settle.
        Frames(2);
        EXPECT_EQ(SceneManager::activeSceneName(), "hall");
        GameObject* canvas = GameObject::Find("Canvas");
        StartScene* hall = canvas ? canvas->GetComponent<StartScene>() : nullptr;
        // ASSERT_NE needs a function that returns void, so a missing hall is recorded here and
        // null still goes back to the caller.
        EXPECT_NE(hall, nullptr);
        return hall;
    }
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (const Event& e : events_) {
            if (e.kind == "sound") out.push_back(e.text);
        }
        return out;
    }
    // Counts any of the five click names, so a test does not depend on which one was played.
    int Clicks() const {
        auto s = Sounds();
        return static_cast<int>(std::count_if(s.begin(), s.end(), IsClick));
    }
    // Diagnostics lines since the start of the test that contain text.
    static int LinesWith(const std::string& text) {
        // This is a plain substring search, so a text ending in a number also matches longer
        // numbers: "picture 1" would be found in "picture 12".
        const auto& lines = engine::Log::Lines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // The pet object itself carries the position on the floor; its first child holds the Animator
    // and takes the turn towards the heading.
    static std::string StateOf(GameObject* pet) {
        return pet->child(0)->GetComponent<engine::Animator>()->currentState();
    }

    std::vector<Event> events_;
};

// ---- collected pictures -------------------------------------------------------------------

TEST_F(HallTest, NoCollectedPicturesLeaveEverySlotEmpty) {
    StartScene* hall = OpenHall();
    GameObject* grid = hall->letterSpriteGrid.get();
    ASSERT_NE(grid, nullptr);
    // Checking the number of slots first keeps the loop below from passing on an empty grid.
    ASSERT_EQ(grid->childCount(), hall::kSlotCount);
    for (int i = 0; i < grid->childCount(); ++i) EXPECT_EQ(grid->child(i)->childCount(), 0) << i;
}

TEST_F(HallTest, CollectedPicturesFillTheSlotsInOrderWhiteAtFourTenthsEvenWhenPooledTinted) {
    // Picture 4 (with its inner dot) comes back to the pool and is tinted there, as another
    // screen may leave it; the hall must still show it white, the dot included.
    GameObject* pooled = AlphabetManeger::Instance->GetLetterImg(4);
    ASSERT_NE(pooled, nullptr);
    AlphabetManeger::Instance->RecoveryLetter(4, pooled);
    engine::ui::SetImagesColor(pooled, Color(0.9f, 0.1f, 0.1f, 0.5f), false);
    // Picture 4 goes second, so the tinted object is expected in slot 1, between two pictures that
    // were not prepared this way.
    for (const char* id : {"7", "4", "12"}) Data().LetterSprite.StringListAdd(id);

    StartScene* hall = OpenHall();
    GameObject* grid = hall->letterSpriteGrid.get();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->child(1)->childCount(), 1);
    // Finding the very object that was tinted proves that the hall took it from the pool, so the
    // white checked below must have been set after the tint.
    EXPECT_EQ(grid->child(1)->child(0), pooled);
    const char* glyphs[] = {"glyph/7", "glyph/4", "glyph/12"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(glyphs[i]);
        ASSERT_EQ(grid->child(i)->childCount(), 1);
        GameObject* picture = grid->child(i)->child(0);
        EXPECT_EQ(GlyphOf(picture), glyphs[i]);
        engine::Transform* t = picture->transform();
        EXPECT_EQ(t->anchorMin(), Vector2(0.5f, 0.5f));
        EXPECT_EQ(t->anchorMax(), Vector2(0.5f, 0.5f));
        EXPECT_EQ(t->localPosition(), engine::Vector3(0, 0, 0));
        EXPECT_EQ(t->localScale(), engine::Vector3(0.4f, 0.4f, 0.4f));
        auto images = picture->GetComponentsInChildren<engine::Image>();
        // Slot 1 holds picture 4, whose body and inner dot are two images; the other two pictures
        // have one image each.
        EXPECT_EQ(images.size(), i == 1 ? 2u : 1u);
        for (engine::Image* img : images) EXPECT_EQ(img->color, Color::White());
    }
    for (int i = 3; i < grid->childCount(); ++i) EXPECT_EQ(grid->child(i)->childCount(), 0) << i;
}

TEST_F(HallTest, SavedEntriesThatAreNoPictureLeaveTheirSlotEmptyAndTheRestStillShow) {
    // The first and last entries are good, so the test also shows that bad ones keep their place:
    // "5" must land in slot 5 and not move up to slot 1. "2.5" has to be refused whole, not read
    // as 2.
    const std::vector<std::string> entries = {"3", "x1", "", "99", "2.5", "5"};
    for (const auto& e : entries) Data().LetterSprite.StringListAdd(e);
    StartScene* hall = OpenHall();
    GameObject* grid = hall->letterSpriteGrid.get();
    const std::vector<int> expected = {1, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(grid->child(static_cast<int>(i))->childCount(), expected[i]) << entries[i];
        if (!expected[i]) {
            // The log line names the entry by its index from zero. With six entries no index is
            // the start of another, so the substring count stays exact.
            EXPECT_EQ(LinesWith("hall: collected picture " + std::to_string(i)), 1) << entries[i];
        }
    }
}

TEST_F(HallTest, MoreSavedPicturesThanSlotsFillEverySlotAndLogOneLine) {
    // The ids are saved in rising order, so slot i must show glyph i + 1. Thirty entries are saved
    // in all, and the surplus ones come last.
    for (int id = 1; id <= 26; ++id) Data().LetterSprite.StringListAdd(std::to_string(id));
    for (const char* extra : {"27", "28", "29", "30"}) Data().LetterSprite.StringListAdd(extra);
    StartScene* hall = OpenHall();
    GameObject* grid = hall->letterSpriteGrid.get();
    for (int i = 0; i < hall::kSlotCount; ++i) {
        ASSERT_EQ(grid->child(i)->childCount(), 1) << i;
        EXPECT_EQ(GlyphOf(grid->child(i)->child(0)), "glyph/" + std::to_string(i + 1))
            << "slot " << i;
    }
    // The first count proves that the surplus causes one line and not one for each picture; the
    // second that this line gives the full 30 and not just the number left over.
    EXPECT_EQ(LinesWith("hall:"), 1);
    EXPECT_EQ(LinesWith("30 collected pictures"), 1);
}

// ---- the pet ------------------------------------------------------------------------------

TEST_F(HallTest, ATouchOnThePetMakesItJumpForJoyAndSayItsNameThenItWalksOn) {
    ChoosePuppy();
    StartScene* hall = OpenHall();
    GameObject* pet = hall->_pet.get();
    ASSERT_NE(pet, nullptr);
    // The pause before a walk lasts two seconds at most, so after 2.5 seconds the first walk has
    // begun.
    engine::Engine::RunFor(2.5f);  // on its way somewhere, most likely
    events_.clear();
    Tap(pet->child(0)->FindChild("touch"));
    // The whole list is compared, so a click or any second sound would fail here too.
    EXPECT_EQ(Sounds(), std::vector<std::string>{"petname/puppy"});
    EXPECT_EQ(StateOf(pet), "happy");
    EXPECT_EQ(hall->walkTween(), nullptr) << "it stops to be happy";
    const engine::Vector3 at = pet->transform()->localPosition();
    // Stops 0.2 seconds before the joy ends: the pet must still be on the same spot, with no walk
    // started early.
    engine::Engine::RunFor(StartScene::kHappySeconds - 0.2f);
    EXPECT_EQ(pet->transform()->localPosition(), at);
    // Covers the 0.2 seconds of joy that are left and the longest pause, with about 0.3 seconds to
    // spare for the next walk to begin.
    engine::Engine::RunFor(StartScene::kPauseMax + 0.5f);
    EXPECT_NE(hall->walkTween(), nullptr) << "then it walks on";
}

TEST_F(HallTest, ATouchOnACollectedLetterReadsIt) {
    const LetterPtr a = AlphabetManeger::Instance->GetLetter(31);
    // Guards the read of sprite[0]. The letter has a single picture, so collecting that one
    // picture collects the whole letter, whose audio is expected below.
    ASSERT_EQ(a->sprite.size(), 1u);
    Data().LetterSprite.StringListAdd(a->sprite[0]);
    StartScene* hall = OpenHall();
    events_.clear();
    // The tap aims at the centre of the slot, where the picture sits, so the same kind of tap can
    // be tried on an empty slot afterwards.
    Tap(hall->letterSpriteGrid->child(0));
    EXPECT_EQ(Sounds(), std::vector<std::string>{AlphabetManeger::GetLetterAudio(*a)});
    // An empty slot says nothing.
    events_.clear();
    Tap(hall->letterSpriteGrid->child(1));
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(HallTest, TheChosenPetStandsAtPetposAtFourTenthsInItsLevelLook) {
    ChoosePuppy();
    StartScene* hall = OpenHall();
    GameObject* pet = hall->_pet.get();
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->parent(), hall->petpos.get());
    EXPECT_EQ(pet->transform()->localScale(), engine::Vector3(0.4f, 0.4f, 0.4f));
    auto look = pet->child(0)->child(1)->GetComponent<engine::Image>()->material->mainTexture();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->path, "chibi_pets_pack/Textures/puppy_03");
    EXPECT_EQ(StateOf(pet), "idle_01");
    // Only OpenHall's two frames have run, well inside the shortest pause of half a second, so the
    // pet still stands.
    EXPECT_EQ(hall->walkTween(), nullptr);
    EXPECT_FALSE(hall->petLock->activeSelf());
}

TEST_F(HallTest, AHundredUnitWalkTakesTwoSecondsFacingItsWayThenThePetStands) {
    ChoosePuppy();
    StartScene* hall = OpenHall();
    GameObject* pet = hall->_pet.get();
    ASSERT_NE(pet, nullptr);
    hall->StopAllCoroutines();  // no random walk of its own in between
    // The distance is the root of 60 * 60 + 80 * 80, which is 100 units. At 50 units a second that
    // takes 2 seconds, or 120 frames.
    hall->PetWalkTo({60, -80});
    ASSERT_NE(hall->walkTween(), nullptr);
    EXPECT_FLOAT_EQ(hall->walkTween()->duration(), 2.0f);
    EXPECT_EQ(StateOf(pet), "walk");
    // Heading 306.87 degrees: SetRotat(90 - a).
    const float heading = StartScene::TwoPointAngle({0, 0}, {60, -80});
    // The angle is compared as it was set, about 90 - 306.87 = -216.87, and is not brought into 0
    // to 360 first.
    EXPECT_NEAR(pet->child(0)->transform()->localEulerAngles().y, 90 - heading, 1e-3f);
    Frames(60);
    // After 60 of the 120 frames the pet must be exactly half way, at (30, -40), which shows that
    // it moves at an even speed.
    EXPECT_NEAR(pet->transform()->localPosition().x, 30, 0.05f);
    EXPECT_NEAR(pet->transform()->localPosition().y, -40, 0.05f);
    // These bring the count to 119, one frame short of arrival, so the next single frame must end
    // the walk.
    Frames(59);
    EXPECT_EQ(StateOf(pet), "walk") << "arrived early";
    Frames(1);
    // Compared without tolerance: the last step has to put the pet on the target itself, not
    // merely near it.
    EXPECT_EQ(pet->transform()->localPosition(), engine::Vector3(60, -80, 0));
    EXPECT_EQ(StateOf(pet), "idle_01");
    EXPECT_EQ(hall->walkTween(), nullptr);
}

TEST_F(HallTest, TheWalkCyclePausesHalfASecondToTwoAndWalksToWholePointsInsideTheBox) {
    ChoosePuppy();
    StartScene* hall = OpenHall();
    GameObject* pet = hall->_pet.get();
    ASSERT_NE(pet, nullptr);
    // One observed walk. The start, duration and turn are noted when it begins, the end point when
    // it is over, and frames counts how long it was seen under way.
    struct Walk {
        Vector2 from, to;
        float duration, turn;
        int frames = 0;
    };
    std::vector<Walk> walks;
    std::vector<int> pauses;
    int pauseFrames = 0;
    engine::Tween* current = nullptr;
    Vector2 standing = pet->transform()->localPosition().xy();
    // Watches 24000 frames, 400 seconds of play, checking the box on each one and sorting it into
    // a walk or a pause.
    for (int frame = 0; frame < 60 * 400; ++frame) {
        engine::Vector3 p = pet->transform()->localPosition();
        ASSERT_GE(p.x, -320.0f);
        ASSERT_LE(p.x, 319.0f);
        ASSERT_GE(p.y, -170.0f);
        ASSERT_LE(p.y, 169.0f);
        ASSERT_EQ(p.z, 0.0f);
        const engine::TweenPtr& w = hall->walkTween();
        // A tween other than the one being followed marks a new walk. The pause counted so far
        // then belongs to the time before it and is stored.
        if (w && w.get() != current) {  // a walk began this frame
            current = w.get();
            pauses.push_back(pauseFrames);
            pauseFrames = 0;
            // It set off from where it stood in the frame before (and has taken a step).
            walks.push_back(
                {standing, {}, w->duration(), pet->child(0)->transform()->localEulerAngles().y});
        }
        if (w) {
            ASSERT_EQ(StateOf(pet), "walk");
            ++walks.back().frames;
        } else {
            ASSERT_EQ(StateOf(pet), "idle_01");
            if (current) {  // the walk just ended where it was going
                walks.back().to = p.xy();
                // Forgetting the old tween lets the next walk be recognised even if its tween
                // happens to get the same address.
                current = nullptr;
            }
            ++pauseFrames;
            // Kept up to date while the pet stands, because by the time a new walk is noticed the
            // pet has already moved one step.
            standing = p.xy();
        }
        Frames(1);
    }
    // Thirty walks in 400 seconds leave about 13.3 seconds for each walk with its pause. This also
    // makes sure that the checks below have enough walks to look at.
    ASSERT_GE(walks.size(), 30u);
    walks.pop_back();  // may be under way
    for (size_t i = 0; i < walks.size(); ++i) {
        const Walk& w = walks[i];
        SCOPED_TRACE("walk " + std::to_string(i));
        EXPECT_EQ(w.to.x, std::round(w.to.x));
        EXPECT_EQ(w.to.y, std::round(w.to.y));
        float distance = (w.to - w.from).Length();
        EXPECT_NEAR(w.duration, distance / 50, 1e-3f);
        // Counting whole frames can miss the true start and end slightly, hence two frames of
        // tolerance; the tween's own duration above is held much tighter.
        EXPECT_NEAR(w.frames * kFrame, distance / 50, 2 * kFrame);
        // A target equal to the starting point gives no direction, so there is no turn to compare.
        if (distance > 0) {
            EXPECT_NEAR(w.turn, 90 - StartScene::TwoPointAngle(w.from, w.to), 1e-3f);
        }
    }
    for (int frames : pauses) {
        // Half a second is 30 frames and two seconds are 120, so counts from 28 to 122 pass. The
        // first pause needs the slack most, as it is counted only after the two frames of
        // OpenHall.
        EXPECT_GE(frames * kFrame, 0.5f - 2 * kFrame);
        EXPECT_LE(frames * kFrame, 2.0f + 2 * kFrame);
    }
    // The targets spread over the whole box, on both sides of petpos.
    auto [minX, maxX] = std::minmax_element(walks.begin(), walks.end(),
                                            [](auto& a, auto& b) { return a.to.x < b.to.x; });
    // Less than half the way to each edge is asked for, since these few dozen walks need not reach
    // the edges; the next test checks those.
    EXPECT_LT(minX->to.x, -150);
    EXPECT_GT(maxX->to.x, 150);
}

TEST_F(HallTest, WalkTargetsAreWholePointsThatReachEveryEdgeOfTheBoxButNeverBeyond) {
    ChoosePuppy();
    StartScene* hall = OpenHall();
    ASSERT_NE(hall->_pet.get(), nullptr);
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 5000; ++i) {
        // Stopping the coroutines first leaves one random move running at a time. A pause of 0
        // lets it choose its target within the single frame that follows, so 5000 targets need no
        // real walks.
        hall->StopAllCoroutines();
        hall->StartCoroutine(hall->PetRandomMove(0));
        Frames(1);
        ASSERT_NE(hall->walkTween(), nullptr);
        Vector2 t = hall->walkTarget();
        ASSERT_EQ(t.x, std::round(t.x));
        ASSERT_EQ(t.y, std::round(t.y));
        minX = std::min(minX, t.x), maxX = std::max(maxX, t.x);
        minY = std::min(minY, t.y), maxY = std::max(maxY, t.y);
    }
    // The box holds 640 whole x values (-320 to 319) and 340 y values (-170 to 169). Evenly
    // spread, 5000 targets would reach each x edge about 8 times and each y edge about 15 times,
    // and the fixed seed repeats the same draw on every run.
    EXPECT_EQ(minX, -320);
    EXPECT_EQ(maxX, 319);
    EXPECT_EQ(minY, -170);
    EXPECT_EQ(maxY, 169);
}

TEST_F(HallTest, DirectionAnglesLieInZeroTo360) {
    struct Case {
        Vector2 to;
        float degrees;
    };
    // Angles run counterclockwise from the positive x axis, so (3, -4) is 360 - 53.13 = 306.87.
    // For (1, -1e-7) the raw angle is about -0.0000057 degrees; adding 360 in float rounds to
    // exactly 360, which is outside the range, so 0 is expected. Two equal points give 0 as well.
    const Case cases[] = {{{1, 0}, 0},          {{1, 1}, 45},     {{0, 1}, 90},
                          {{-1, 0}, 180},       {{-1, -1}, 225},  {{0, -1}, 270},
                          {{3, -4}, 306.8699f}, {{1, -1e-7f}, 0}, {{0, 0}, 0}};
    for (const Case& c : cases) {
        float a = StartScene::TwoPointAngle({0, 0}, c.to);
        EXPECT_NEAR(a, c.degrees, 1e-3f) << c.to.x << "," << c.to.y;
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
    // Only the difference between the points counts: from (10, 10) to (10, 5) is straight down,
    // 270 degrees.
    EXPECT_NEAR(StartScene::TwoPointAngle({10, 10}, {10, 5}), 270, 1e-3f);
}

TEST_F(HallTest, ASavedPetNameThatIsNoPetShowsNoPetWithOneLineAndTheRestWorks) {
    Data().PetName.ChangeValue(std::string("dragon"));
    Data().LetterSprite.StringListAdd("1");
    StartScene* hall = OpenHall();
    EXPECT_EQ(hall->_pet.get(), nullptr);
    EXPECT_EQ(hall->petpos->childCount(), 0);
    EXPECT_EQ(LinesWith("dragon"), 1);
    EXPECT_EQ(hall->letterSpriteGrid->child(0)->childCount(), 1);
    // Four seconds are twice the longest pause, so a walk would have begun by now if one were
    // going to.
    Frames(240);
    EXPECT_EQ(hall->walkTween(), nullptr);
    Tap("SchoolBtn");
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Alphabet");
}

TEST_F(HallTest, LeavingTheHallEndsTheWalkAndTheNextVisitShowsPetAndPicturesAgain) {
    ChoosePuppy();
    for (const char* id : {"1", "4"}) Data().LetterSprite.StringListAdd(id);
    StartScene* hall = OpenHall();
    // A Ref turns false once its object is destroyed, so it can still be asked after the scene has
    // gone, unlike a plain pointer.
    engine::Ref<GameObject> pet = hall->_pet;
    for (int i = 0; i < 60 * 5 && !hall->walkTween(); ++i) Frames(1);
    // Holding its own TweenPtr keeps the tween readable after the hall is gone, so the test can
    // ask whether it was stopped.
    engine::TweenPtr walk = hall->walkTween();
    ASSERT_NE(walk, nullptr);
    Tap("ExamBtn");
    Frames(2);
    ASSERT_EQ(SceneManager::activeSceneName(), "exam");
    EXPECT_FALSE(pet);
    EXPECT_FALSE(walk->active());
    // Ten seconds on the other screen would bring out a coroutine or tween that still reached for
    // the destroyed pet.
    Frames(600);  // nothing of the hall runs on

    // The old pointer belongs to the scene that was left, so the hall has to be fetched again
    // before anything is read from it.
    hall = OpenHall();
    ASSERT_NE(hall->_pet.get(), nullptr);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(hall->letterSpriteGrid->child(i)->childCount(), 1);
        for (auto* img :
             hall->letterSpriteGrid->child(i)->child(0)->GetComponentsInChildren<engine::Image>()) {
            EXPECT_EQ(img->color, Color::White());
        }
    }
}

// ---- buttons ------------------------------------------------------------------------------

TEST_F(HallTest, StartBindsEachButtonOnceStartsMusicZeroAndAsksForTheBanner) {
    StartScene* hall = OpenHall();
    for (GameObject* btn :
         {hall->SchoolBtn.get(), hall->ZooBtn.get(), hall->ExamBtn.get(), hall->InfoBtn.get(),
          hall->tipCloseBtn.get(), hall->TestWordBtn.get()}) {
        ASSERT_NE(btn, nullptr);
        // A second listener would run the button's action twice for one tap, and none would leave
        // it dead.
        EXPECT_EQ(btn->GetComponent<engine::Button>()->listenerCount(), 1u) << btn->name();
    }
    auto sounds = Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "game/bg0"), sounds.end());
    EXPECT_TRUE(AndroidSDK::Instance->_showBanner);
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(HallTest, WithAPetEachAreaButtonOpensItsScreenTheRunnerGameWithoutAClick) {
    ChoosePuppy();
    struct Case {
        const char* button;
        const char* scene;
        int clicks;
    };
    const Case cases[] = {{"SchoolBtn", "Alphabet", 1},
                          {"ExamBtn", "exam", 1},
                          {"TestWordBtn", "petGame", 0},
                          {"ZooBtn", "zoo", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        OpenHall();
        // Cleared after the hall has opened, so that the first scene event found below comes from
        // the tap and not from loading the hall.
        events_.clear();
        Tap(c.button);
        // Six frames rather than one, because the way to the zoo passes through the loading screen
        // first.
        Frames(6);
        EXPECT_EQ(SceneManager::activeSceneName(), c.scene);
        EXPECT_EQ(Clicks(), c.clicks);
        // The click is heard before the screen changes.
        auto click = std::find_if(events_.begin(), events_.end(), [](const Event& e) {
            return e.kind == "sound" && IsClick(e.text);
        });
        auto scene = std::find_if(events_.begin(), events_.end(),
                                  [](const Event& e) { return e.kind == "scene"; });
        ASSERT_NE(scene, events_.end());
        // Without a click the search ends at events_.end(), which has no place in the order to
        // compare.
        if (c.clicks) {
            EXPECT_LT(click - events_.begin(), scene - events_.begin());
        }
        // The zoo comes in behind the loading overlay.
        if (std::string(c.button) == "ZooBtn") {
            // This looks at the first scene event; the active scene checked above is where the
            // same tap ended up.
            EXPECT_EQ(scene->text, "loading");
        }
    }
}

TEST_F(HallTest, PracticeIsLockedUntilALetterIsLearnedThenOpensThePracticeScreen) {
    StartScene* hall = OpenHall();
    ASSERT_NE(hall->PracticeBtn.get(), nullptr);
    EXPECT_TRUE(hall->practiceLock->activeInHierarchy());
    events_.clear();
    Tap("PracticeBtn");
    Frames(3);
    EXPECT_EQ(SceneManager::activeSceneName(), "hall");
    // The spoken refusal must be the only sound: a locked button makes no click.
    EXPECT_EQ(Sounds(), std::vector<std::string>{StartScene::kPracticeLockedSound});

    DataManager::Instance->MainData.AlphabetLearn.AddKeyValue("31", 1);
    // Opening the hall again gives a new StartScene that finds the learned letter in the save
    // data; the earlier pointer must not be used after this.
    hall = OpenHall();
    EXPECT_FALSE(hall->practiceLock->activeInHierarchy());
    events_.clear();
    Tap("PracticeBtn");
    Frames(3);
    EXPECT_EQ(SceneManager::activeSceneName(), "practice");
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(HallTest, WithoutAPetTheRunnerGameIsLockedAndATapOnlySaysNo) {
    StartScene* hall = OpenHall();
    EXPECT_TRUE(hall->petLock->activeInHierarchy());
    // The sounds compared below are in playing order: the refusal first, then the spoken clip,
    // with no click among them.
    events_.clear();
    Tap("TestWordBtn");
    Frames(3);
    EXPECT_EQ(SceneManager::activeSceneName(), "hall");
    // Said too, for a child who cannot read the lock.
    EXPECT_EQ(Sounds(),
              (std::vector<std::string>{StartScene::kRefuseSound, StartScene::kPickPetClip}));
}

TEST_F(HallTest, InfoButtonOpensThePanelOnlyWhenTheAndroidSideAllowsIt) {
    StartScene* hall = OpenHall();
    AndroidSDK::Instance->InfoFlag = 0;  // an Android side that has not answered "3"
    GameObject* tip = hall->TipObj.get();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->activeSelf());
    events_.clear();
    Tap("InfoBtn");
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_TRUE(Sounds().empty());

    AndroidSDK::Instance->KestoGetForjava("3");
    Tap("InfoBtn");
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_EQ(Clicks(), 1);
    // While the panel is open, the buttons behind it take no touch.
    TapAt(engine::PlayScript::ScreenCentreOf(hall->SchoolBtn.get()));
    // Two frames give a wrongly accepted touch time to change the screen before the check.
    Frames(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "hall");
    // Still the one click from opening the panel, so the covered button neither sounded nor acted.
    EXPECT_EQ(Clicks(), 1);
    Tap("tipCloseBtn");
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_EQ(Clicks(), 2);
}

// Called directly, ToPetGame plays a click, whereas a tap on TestWordBtn in the test above opens
// the same screen without one.
TEST_F(HallTest, ToPetGameClicksThenOpensTheRunnerGame) {
    ChoosePuppy();
    StartScene* hall = OpenHall();
    events_.clear();
    hall->ToPetGame();
    Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "petGame");
    EXPECT_EQ(Clicks(), 1);
}

// ---- layout -------------------------------------------------------------------------------

TEST_F(HallTest, TouchTargetsAreBigApartClearOfTheEdgeAndOfTheWalkingPet) {
    ChoosePuppy();
    // Lets the information button open its panel, which the last check of this test needs.
    AndroidSDK::Instance->KestoGetForjava("3");
    StartScene* hall = OpenHall();
    // With its own walking stopped, the pet stays at each corner where the test puts it.
    hall->StopAllCoroutines();
    GameObject* pet = hall->_pet.get();
    ASSERT_NE(pet, nullptr);
    GameObject* canvas = hall->gameObject();

    auto buttons = [&] {
        std::vector<std::pair<std::string, Box>> out;
        for (engine::Button* b : canvas->GetComponentsInChildren<engine::Button>()) {
            if (IsUnder(b->gameObject(), hall->petpos.get())) continue;  // the pet's own touch
            out.emplace_back(b->gameObject()->name(), WorldBox(b->gameObject()));
        }
        return out;
    };
    auto check = [](const std::vector<std::pair<std::string, Box>>& targets) {
        // The canvas is 1920 by 1080 with its origin in the middle, so its edges are at 960 and
        // 540 either way. With the 40 unit margin a target must lie within -920 to 920 across and
        // -500 to 500 up and down. Both sides must measure 160 or more, and each pair is compared
        // once.
        for (size_t i = 0; i < targets.size(); ++i) {
            const auto& [name, box] = targets[i];
            EXPECT_GE(std::min(box.size().x, box.size().y), 160.0f) << name;
            EXPECT_GE(box.min.x, -960.0f + 40) << name;
            EXPECT_LE(box.max.x, 960.0f - 40) << name;
            EXPECT_GE(box.min.y, -540.0f + 40) << name;
            EXPECT_LE(box.max.y, 540.0f - 40) << name;
            for (size_t j = i + 1; j < targets.size(); ++j) {
                EXPECT_FALSE(box.Overlaps(targets[j].second, 16))
                    << name << " and " << targets[j].first;
            }
        }
    };
    auto screen = buttons();
    // The count keeps a short list from passing unnoticed. The panel is still closed here, so its
    // close button is measured separately at the end.
    ASSERT_EQ(screen.size(), 6u);
    check(screen);
    // Nothing that is drawn on its own overlaps a button: the board and the star counter.
    for (const char* name : {"BoardFrame", hall::kStarCounter}) {
        Box b = WorldBox(canvas->FindChild(name));
        for (const auto& [btn, box] : screen)
            EXPECT_FALSE(b.Overlaps(box, 16)) << name << " " << btn;
    }
    // At every corner of its walk the pet (its picture and its touch area) stays clear of the
    // buttons, the board and the star counter, and on the screen.
    std::vector<Box> fixed;
    for (const auto& s : screen) fixed.push_back(s.second);
    fixed.push_back(WorldBox(canvas->FindChild("BoardFrame")));
    fixed.push_back(WorldBox(canvas->FindChild(hall::kStarCounter)));
    for (Vector2 corner :
         {Vector2(-320, -170), Vector2(319, -170), Vector2(-320, 169), Vector2(319, 169)}) {
        // The corners are the extreme whole points a walk can aim for, the same limits that the
        // walk target test finds.
        pet->transform()->SetLocalPosition({corner.x, corner.y, 0});
        Frames(1);
        for (GameObject* part : {pet->child(0)->child(1), pet->child(0)->child(2)}) {
            Box p = WorldBox(part);
            EXPECT_GE(p.min.x, -960.0f);
            EXPECT_LE(p.max.x, 960.0f);
            EXPECT_GE(p.min.y, -540.0f);
            EXPECT_LE(p.max.y, 540.0f);
            for (const Box& f : fixed) {
                // No gap is asked for here: the moving pet may come right up to a button's edge,
                // but not over it.
                EXPECT_FALSE(p.Overlaps(f))
                    << part->name() << " at " << corner.x << "," << corner.y;
            }
        }
    }
    // The information panel's close button is as easy to hit.
    Tap("InfoBtn");
    ASSERT_TRUE(hall->TipObj->activeSelf());
    // With a single target, the size and the distance from the edges are what is checked; there is
    // no pair to compare.
    check({{"tipCloseBtn", WorldBox(hall->tipCloseBtn.get())}});
}

}  // namespace
