// Tests of the pet zoo over the real services and pet templates, driven the way a child does:
// the grid, the buttons for each state of a pet, buying and upgrading, choosing, the turntable,
// leaving and coming back, and the touch targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/ShellLayout.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "game/core/GameSceneManager.h"
#include "game/core/Loading.h"
#include "game/hall/HallLayout.h"
#include "game/pets/PetScene.h"
#include "game/pets/ZooLayout.h"
#include "game/save/DataManager.h"
#include "game/widgets/FollowBody.h"
#include "game/widgets/PetManeger.h"
#include "game/widgets/PetTemplates.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::GameObject;
using engine::SceneManager;
using engine::Vector2;
using GameDefine::PetType;

constexpr float kFrame = 1.0f / 60.0f;

struct Box {
    Vector2 min, max;
    // True when the boxes are closer than gap on both axes. With a gap of 16, a box ending at x
    // 100 clashes with one starting at 110, but not with one starting at 116, because the
    // comparison is strict.
    bool Overlaps(const Box& o, float gap) const {
        return min.x < o.max.x + gap && o.min.x < max.x + gap && min.y < o.max.y + gap &&
               o.min.y < max.y + gap;
    }
    Vector2 size() const { return max - min; }
};

Box WorldBox(GameObject* go) {
    engine::Transform* t = go->transform();
    engine::Rect r = t->rect();
    engine::Affine m = t->LocalToWorld();
    // Two opposite corners are enough as long as the node is not turned in the plane. The minimum
    // and maximum below put them back in order when a mirrored parent swaps them.
    Vector2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.width, r.y + r.height});
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// The contrast ratio of two colours, from their relative luminance.
double Luminance(engine::Color c) {
    // Undoes the sRGB curve for one channel in the range 0 to 1: a straight line near black, a
    // power above it. Luminance weights are only valid on such linear values.
    auto lin = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double Contrast(engine::Color a, engine::Color b) {
    double la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so the argument order does not matter. Black on white gives
    // 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string LookOf(GameObject* pet) {
    // Takes the picture from child 1 of the model, the child order the templates keep. A missing
    // image, material or texture gives an empty path, so a comparison fails instead of crashing.
    auto* img = pet->child(0)->child(1)->GetComponent<engine::Image>();
    auto tex = img && img->material ? img->material->mainTexture() : nullptr;
    return tex ? tex->path : std::string();
}

// Runs the zoo on a scratch save with the real services loaded. Tests change the save through
// Data(), open the zoo, tap, and then read the scene's fields, the save and the recorded sounds
// and scenes.
class PetSceneTest : public game_test::GameWorld {
  protected:
    void SetUp() override {
        OpenScratchSave("pp_zoo");
        // A fatal assertion inside a helper only leaves that helper; this wrapper makes SetUp stop
        // as well, before later lines use an engine that did not start.
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        UseAssets();
        // A fixed seed makes random picks, such as which voice a touched pet uses, the same on
        // each run.
        engine::Random::Seed(7);
        RegisterPetTemplates();
        shell::RegisterShellScenes();
        RegisterHall();
        zoo::RegisterZoo();
        // Sound and scene events are kept in the order they arrive, and tests clear the lists to
        // count from a given moment. Listening begins before the services load.
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") sounds_.emplace_back(text);
            if (kind == "scene") scenes_.emplace_back(text);
        });
        ASSERT_NO_FATAL_FAILURE(LoadServices());
    }

    // A reference into the live save, not a copy: what a test writes here is what the zoo reads,
    // and purchases show up here.
    static AllGameData& Data() { return DataManager::Instance->MainData; }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    // Opens the hall, then the zoo from it as the hall does, behind the overlay, and lets the
    // zoo start.
    PetScene* OpenZoo() {
        SceneManager::LoadScene("hall");
        Frames(2);
        GameSceneManager::Instance->LoadAsync(GameDefine::SceneType::zoo);
        // The change of scene runs behind the overlay over several frames, so this waits for it,
        // at most 30 frames or half a second. The extra frame afterwards lets the new scene start.
        for (int i = 0; i < 30 && SceneManager::activeSceneName() != "zoo"; ++i) Frames(1);
        Frames(1);
        EXPECT_EQ(SceneManager::activeSceneName(), "zoo");
        GameObject* canvas = GameObject::Find("Canvas");
        // Null if the canvas or the component is missing. The expectation records the failure but
        // does not stop the calling test.
        PetScene* zoo = canvas ? canvas->GetComponent<PetScene>() : nullptr;
        EXPECT_NE(zoo, nullptr);
        // Sounds made while opening are dropped, so tests count only what follows.
        sounds_.clear();
        return zoo;
    }
    void TapPet(PetScene* zoo, PetType k) {
        // The tap goes to the slot's button rather than to the pet in it. The extra frame lets the
        // result settle before it is read.
        Tap(zoo->SlotOf(k));
        Frames(1);
    }
    // Writes a name and level straight into the save, without stars and without a range check,
    // which is how one test stores levels 9 and 0. It must come before OpenZoo for the zoo to
    // start with it.
    static void Own(const char* name, int level) { Data().PetName.AddKeyValue(name, level); }

    std::vector<std::string> sounds_;
    std::vector<std::string> scenes_;
};

TEST_F(PetSceneTest, WithNoChosenPetNothingIsShownUntilAPetIsTouched) {
    PetScene* zoo = OpenZoo();
    ASSERT_NE(zoo, nullptr);
    // The overlay has to be gone by now, or it would lie between the first tap and the grid.
    EXPECT_FALSE(Loading::Instance->IsOpen());
    EXPECT_FALSE(zoo->btnArray->activeSelf());
    EXPECT_EQ(zoo->_showPet.get(), nullptr);
    EXPECT_TRUE(zoo->petDic.empty());
    // Ten grid pets, one per slot in kind order, each in its level-1 look.
    ASSERT_EQ(zoo->petList.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        // The cast relies on petList being in kind order, so index and kind are the same number.
        auto k = static_cast<PetType>(i);
        GameObject* pet = zoo->petList[static_cast<size_t>(i)].get();
        ASSERT_NE(pet, nullptr);
        EXPECT_EQ(pet->parent(), zoo->SlotOf(k));
        EXPECT_EQ(pet->GetComponent<FollowBody>()->pet, k);
        EXPECT_EQ(zoo->SlotBgOf(k), PetScene::kNormalBg);
        EXPECT_EQ(LookOf(pet),
                  PetManeger::Instance->TexturePath(std::string(GameDefine::ToName(k)), 1));
    }
    TapPet(zoo, PetType::puppy);
    EXPECT_EQ(sounds_, std::vector<std::string>{"petname/puppy"});
    EXPECT_TRUE(zoo->btnArray->activeSelf());
    EXPECT_EQ(zoo->buyTxt->text, "购买");
    EXPECT_EQ(zoo->petPriceTxt->text, "40");
}

// The buttons for each state of the shown pet: label, whether it can be paid, where the buy
// and choose buttons stand, and the price.
TEST_F(PetSceneTest, TheButtonsFollowTheLevelAndTheStars) {
    struct Case {
        const char* name;
        int level;  // 0: not owned
        int stars;
        bool buyShown;
        const char* label;
        bool payable;
        float buyX;
        bool chooseShown;
        float chooseX;
        const char* price;
    };
    // The prices follow 40 + 60 * level: 40 to buy, 100 at level 1, 280 at level 4, 340 at level
    // 5. The pairs 39 and 40, and 99 against 100, pin down that exactly the price is enough. A
    // button alone stands at x 0; two together stand at 200 and -200.
    const Case cases[] = {
        {"not owned, one star short", 0, 39, true, "购买", false, 0, false, 0, "40"},
        {"not owned, just enough", 0, 40, true, "购买", true, 0, false, 0, "40"},
        {"level 1, short", 1, 99, true, "升级", false, 200, true, -200, "100"},
        {"level 4, just enough", 4, 280, true, "升级", true, 200, true, -200, "280"},
        {"level 5", 5, 10000, false, "", false, 0, true, 0, "340"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Names and levels sit in two lists, so both are emptied; clearing one alone would leave
        // names paired with the wrong levels in the next case.
        Data().PetName.StringListClear();
        Data().PetName.IntListClear();
        if (c.level) Own("puppy", c.level);
        Data().StarNum.SetIntValue(c.stars);
        // Opening goes through the hall again, so each case gets a new zoo built from the save
        // just written.
        PetScene* zoo = OpenZoo();
        ASSERT_NE(zoo, nullptr);
        TapPet(zoo, PetType::puppy);
        EXPECT_EQ(zoo->buyBtn->activeSelf(), c.buyShown);
        if (c.buyShown) {
            EXPECT_EQ(zoo->buyTxt->text, c.label);
            EXPECT_EQ(zoo->buyBtn->GetComponent<engine::Button>()->interactable, c.payable);
            EXPECT_EQ(zoo->buyBtn->transform()->localPosition().x, c.buyX);
        }
        EXPECT_EQ(zoo->seleBtn->activeSelf(), c.chooseShown);
        if (c.chooseShown) {
            EXPECT_EQ(zoo->seleBtn->transform()->localPosition().x, c.chooseX);
        }
        // The text is compared at level 5 too: it still holds 340 although the pill around it is
        // hidden.
        EXPECT_EQ(zoo->petPriceTxt->text, c.price);
        // At level 5 nothing more is for sale, and no price is shown.
        EXPECT_EQ(zoo->petPriceTxt->gameObject()->parent()->activeInHierarchy(), c.level < 5);
    }
}

TEST_F(PetSceneTest, ABuyAndAnUpgradeAreCheered) {
    // Exactly one purchase and one upgrade: 40 + 100 = 140.
    Data().StarNum.SetIntValue(140);
    PetScene* zoo = OpenZoo();
    ASSERT_NE(zoo, nullptr);
    TapPet(zoo, PetType::puppy);
    sounds_.clear();
    Tap(zoo->buyBtn.get());
    auto heard = [this](const char* name) {
        return std::count(sounds_.begin(), sounds_.end(), name);
    };
    EXPECT_EQ(heard(PetScene::kCheerBuyClip), 1);
    EXPECT_EQ(heard(PetScene::kCheerEffect), 1);
    sounds_.clear();
    // Half a second between the taps, so that the upgrade is a separate press and not part of the
    // first.
    Frames(30);
    Tap(zoo->buyBtn.get());
    EXPECT_EQ(PetManeger::OwnedLevel(PetType::puppy), 2);
    // The sounds were cleared after the purchase, so the two clips can be told apart: an upgrade
    // plays its own and not the one for buying.
    EXPECT_EQ(heard(PetScene::kCheerUpgradeClip), 1);
    EXPECT_EQ(heard(PetScene::kCheerBuyClip), 0);
}

TEST_F(PetSceneTest, BuyingWithTooFewStarsOrPastLevelFiveChangesNothing) {
    Own("cat", 5);
    Data().StarNum.SetIntValue(100000);
    PetScene* zoo = OpenZoo();
    TapPet(zoo, PetType::cat);
    // Calling the method directly gets past the hidden button, so BuyPet must check the level for
    // itself.
    zoo->BuyPet();  // the hidden button, called anyway
    EXPECT_EQ(Data().StarNum.DataInt(), 100000);
    EXPECT_EQ(PetManeger::OwnedLevel(PetType::cat), 5);
    Data().StarNum.SetIntValue(119);
    TapPet(zoo, PetType::duck);
    // The same for a greyed button: BuyPet has to compare stars and price on its own, not rely on
    // the button being disabled.
    zoo->BuyPet();
    EXPECT_EQ(Data().StarNum.DataInt(), 119);
    EXPECT_EQ(PetManeger::OwnedLevel(PetType::duck), 0);
    // A purchase also chooses the pet, so a refused one must leave the choice unset as well.
    EXPECT_EQ(Data().PetName.DataString(), "");
}

TEST_F(PetSceneTest, ATouchOnTheGreyBuyButtonGivesTheRefusalAndBuysNothing) {
    // Counts since the zoo was opened, so the expected numbers below add up: 0, then 1, then 1 + 2
    // = 3.
    auto refusals = [this] {
        return std::count(sounds_.begin(), sounds_.end(), PetScene::kRefuseSound);
    };
    Data().StarNum.SetIntValue(40);
    PetScene* zoo = OpenZoo();
    TapPet(zoo, PetType::puppy);
    Tap(zoo->buyBtn.get());  // 40 pays for the puppy: bought, no refusal
    EXPECT_EQ(PetManeger::OwnedLevel(PetType::puppy), 1);
    EXPECT_EQ(refusals(), 0);
    Tap(zoo->buyBtn.get());  // the upgrade costs 100 and 0 are left: grey
    // The button is not interactable in this state, yet a touch on it still has to be answered
    // with the refusal sound.
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(PetManeger::OwnedLevel(PetType::puppy), 1);
    EXPECT_EQ(Data().StarNum.DataInt(), 0);
    TapPet(zoo, PetType::duck);
    Tap(zoo->buyBtn.get());
    Tap(zoo->buyBtn.get());
    EXPECT_EQ(refusals(), 3);
    EXPECT_EQ(PetManeger::OwnedLevel(PetType::duck), 0);
}

TEST_F(PetSceneTest, AnUpgradeToLevelFiveDressesTheGridAndTheLargePetAlike) {
    Own("pig", 4);
    // The exact price of the last step for the pig, its base plus four times its step: 350 + 1520
    // = 1870. That leaves 0 stars afterwards.
    Data().StarNum.SetIntValue(350 + 4 * 380);
    PetScene* zoo = OpenZoo();
    TapPet(zoo, PetType::pig);
    Tap(zoo->buyBtn.get());
    Frames(1);
    EXPECT_EQ(Data().StarNum.DataInt(), 0);
    EXPECT_EQ(PetManeger::OwnedLevel(PetType::pig), 5);
    const std::string look = PetManeger::Instance->TexturePath("pig", 5);
    // Index 6 is the pig in kind order. The grid pet and the large one are separate objects, and
    // both must change their look with the upgrade.
    EXPECT_EQ(LookOf(zoo->petList[6].get()), look);
    EXPECT_EQ(LookOf(zoo->petDic.at(PetType::pig).get()), look);
    EXPECT_FALSE(zoo->buyBtn->activeSelf());
    // With the buy button gone, the choose button moves from -200 to the middle.
    EXPECT_EQ(zoo->seleBtn->transform()->localPosition().x, 0);
    // No choose button was pressed: the upgrade itself made the pig the chosen pet and marked its
    // slot.
    EXPECT_EQ(Data().PetName.DataString(), "pig");
    EXPECT_EQ(zoo->SlotBgOf(PetType::pig), PetScene::kChosenBg);
}

TEST_F(PetSceneTest, ChoosingMovesTheMarkFromSlotToSlot) {
    Own("puppy", 1);
    Own("cow", 2);
    Data().PetName.ChangeValue(std::string("puppy"));
    PetScene* zoo = OpenZoo();
    // The chosen pet is on the turntable from the start, its slot marked.
    EXPECT_EQ(zoo->_showPet->parent(), zoo->petDic.at(PetType::puppy).get());
    // _showPet is the model below the large pet's root, which is why the check above goes through
    // its parent.
    EXPECT_EQ(zoo->SlotBgOf(PetType::puppy), PetScene::kChosenBg);
    TapPet(zoo, PetType::cow);
    Tap(zoo->seleBtn.get());
    Frames(1);
    EXPECT_EQ(Data().PetName.DataString(), "cow");
    // All ten slots are checked, so a mark left behind on the puppy would fail as surely as one
    // missing from the cow.
    for (int i = 0; i < 10; ++i) {
        auto k = static_cast<PetType>(i);
        EXPECT_EQ(zoo->SlotBgOf(k), k == PetType::cow ? PetScene::kChosenBg : PetScene::kNormalBg)
            << GameDefine::ToName(k);
    }
}

TEST_F(PetSceneTest, ALargePetIsMadeOnceAVisitAndParkedWhenAnotherIsShown) {
    PetScene* zoo = OpenZoo();
    TapPet(zoo, PetType::goat);
    // The bare pointer is kept for its identity: later checks show that the same object comes
    // back, not a new one of the same kind.
    GameObject* goat = zoo->petDic.at(PetType::goat).get();
    ASSERT_NE(goat, nullptr);
    EXPECT_EQ(goat->parent(), zoo->rotaPlace.get());
    EXPECT_EQ(goat->transform()->localScale().x, PetScene::kLargeScale);
    TapPet(zoo, PetType::sheep);
    // Showing another pet moves this one to outPos instead of destroying it, so petDic keeps its
    // entry and a return only has to move it back.
    EXPECT_EQ(goat->transform()->localPosition(), zoo->outPos);
    TapPet(zoo, PetType::goat);
    EXPECT_EQ(zoo->petDic.at(PetType::goat).get(), goat);
    EXPECT_EQ(goat->transform()->localPosition(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(zoo->petDic.at(PetType::sheep)->transform()->localPosition(), zoo->outPos);
    // A touch on the large goat: one of its voices.
    sounds_.clear();
    // The touch area hangs below the model, so the tap lands on the large goat and not on its slot
    // in the grid.
    Tap(goat->child(0)->FindChild("touch"));
    Frames(1);
    ASSERT_EQ(sounds_.size(), 1u);
    // Which voice plays is a random pick, so only the start of the name is compared; rfind with
    // position 0 looks for the prefix at the very start.
    EXPECT_EQ(sounds_[0].rfind("pet/goat/goat", 0), 0u) << sounds_[0];
}

TEST_F(PetSceneTest, TheTurntableTurnsByTheFixedStepWhateverTheFrameTime) {
    PetScene* zoo = OpenZoo();
    TapPet(zoo, PetType::dog);
    const float start = zoo->rotaAngle;
    // The expected turn per frame is the speed times the fixed step, not times the frame's own
    // length.
    const float step = PetScene::kTurnSpeed * engine::Time::fixedDeltaTime();
    // A frame of 0.1 seconds and one of 1/120 must each add exactly one step, although the first
    // lasts twelve times as long.
    engine::Engine::Step(0.1f);
    EXPECT_NEAR(zoo->rotaAngle, start + step, 1e-4);
    engine::Engine::Step(1.0f / 120);
    EXPECT_NEAR(zoo->rotaAngle, start + 2 * step, 1e-4);
    EXPECT_NEAR(zoo->_showPet->transform()->localEulerAngles().y, zoo->rotaAngle, 1e-4);
    // Checks the wrap at a full turn: the angle goes on from 359.9 past 360 and must come out as
    // the remainder, so that it never grows without limit.
    zoo->rotaAngle = 359.9f;
    Frames(1);
    EXPECT_NEAR(zoo->rotaAngle, std::fmod(359.9f + step, 360.0f), 1e-3);
}

TEST_F(PetSceneTest, LeavingParksTheGridPetsAndTheNextVisitShowsTheSameOnes) {
    Own("chicken", 3);
    PetScene* zoo = OpenZoo();
    std::vector<GameObject*> first;
    for (const auto& p : zoo->petList) first.push_back(p.get());
    TapPet(zoo, PetType::chicken);
    // A Ref reads as null once its object is destroyed, so it can be asked after the scene is
    // gone; a bare pointer could not.
    engine::Ref<GameObject> large = zoo->petDic.at(PetType::chicken);
    // Back pressed twice in one frame, and a pet touched in the same frame: one click, one way
    // out, and the touch is ignored.
    sounds_.clear();
    scenes_.clear();
    // Nothing runs between these three calls, so the first must at once set whatever makes the zoo
    // ignore the second press and the touch.
    zoo->ClickBack();
    zoo->ClickBack();
    zoo->ShowPet(zoo->petList[9].get());
    Frames(3);
    // The pet at index 9 is the cow; hearing its name would mean the touch was still taken after
    // leaving.
    EXPECT_EQ(std::count(sounds_.begin(), sounds_.end(), "petname/cow"), 0);
    EXPECT_EQ(SceneManager::activeSceneName(), "hall");
    EXPECT_EQ(std::count(scenes_.begin(), scenes_.end(), "hall"), 1);
    // Matches on the prefix, so the single click is counted whichever click clip was played.
    EXPECT_EQ(std::count_if(sounds_.begin(), sounds_.end(),
                            [](const std::string& s) { return s.rfind("game/click", 0) == 0; }),
              1);
    EXPECT_EQ(large.get(), nullptr) << "the large pets end with the scene";
    for (GameObject* pet : first) {
        ASSERT_NE(pet, nullptr);
        // The grid pets are handed to the loading object, which outlives the scene, and shrunk to
        // nothing so they do not show there.
        EXPECT_EQ(pet->parent(), Loading::Instance->gameObject());
        EXPECT_EQ(pet->transform()->localScale(), engine::Vector3(0, 0, 0));
    }
    zoo = OpenZoo();
    ASSERT_EQ(zoo->petList.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // The same ten objects must return to the same places, with their scale of 1 restored,
        // since they were parked at 0.
        EXPECT_EQ(zoo->petList[i].get(), first[i]);
        EXPECT_EQ(first[i]->transform()->localScale(), engine::Vector3(1, 1, 1));
    }
    EXPECT_EQ(LookOf(first[1]), PetManeger::Instance->TexturePath("chicken", 3));
}

TEST_F(PetSceneTest, TouchTargetsAreBigApartAndClearOfTheEdge) {
    Own("puppy", 2);
    PetScene* zoo = OpenZoo();
    TapPet(zoo, PetType::puppy);
    std::vector<std::pair<std::string, Box>> targets;
    for (engine::Button* b : zoo->gameObject()->GetComponentsInChildren<engine::Button>()) {
        GameObject* go = b->gameObject();
        // The search may return buttons that are switched off; only those on screen can be
        // touched, so only they are measured.
        if (!go->activeInHierarchy()) continue;
        // A grid pet's own touch area lies inside its slot and does what the slot does.
        if (go->name() == "touch" && go->parent()->parent()->parent() != zoo->rotaPlace.get()) {
            // Three parents up from a touch area (model, pet, holder) is the slot for a grid pet
            // and rotaPlace for the large one, so only the large pet's area is kept.
            continue;
        }
        targets.emplace_back(go->name(), WorldBox(go));
    }
    // An exact count, so a button that is missing or hidden by mistake cannot pass simply by not
    // being measured.
    ASSERT_EQ(targets.size(), 14u);  // back, ten slots, the large pet, buy, choose
    for (size_t i = 0; i < targets.size(); ++i) {
        const auto& [name, box] = targets[i];
        EXPECT_GE(std::min(box.size().x, box.size().y), 160.0f) << name;
        // Coordinates run from the middle of a 1920 by 1080 canvas, so the edges are at 960 and
        // 540 either way. Each target stays 40 inside them, with 0.01 allowed for rounding.
        EXPECT_GE(box.min.x, -960.0f + 40 - 0.01f) << name;
        EXPECT_LE(box.max.x, 960.0f - 40 + 0.01f) << name;
        EXPECT_GE(box.min.y, -540.0f + 40 - 0.01f) << name;
        EXPECT_LE(box.max.y, 540.0f - 40 + 0.01f) << name;
        for (size_t j = i + 1; j < targets.size(); ++j) {
            // Fails when two targets are less than 16 apart on both axes; exactly 16 is accepted.
            // Starting j after i compares each pair once.
            EXPECT_FALSE(box.Overlaps(targets[j].second, 16))
                << name << " and " << targets[j].first;
        }
    }
}

// Every label stands on a plain ground of its own (a button, a price pill) that it contrasts
// with, whatever the buy button's state.
TEST_F(PetSceneTest, LabelsContrastWithTheirGround) {
    Own("puppy", 1);
    Data().StarNum.SetIntValue(1000);
    PetScene* zoo = OpenZoo();
    // The next step costs 100, so 1000 stars show the button payable and 0 show it grey. The pet
    // is touched again after each change so that the buttons are set up for the new amount.
    for (int stars : {1000, 0}) {
        Data().StarNum.SetIntValue(stars);
        TapPet(zoo, PetType::puppy);
        for (engine::Text* t : zoo->gameObject()->GetComponentsInChildren<engine::Text>()) {
            const std::string& name = t->gameObject()->name();
            // The title stands on the lawn; a pet's own motion label is the pet's.
            if (!t->gameObject()->activeInHierarchy() || name == "Title" || name == "fx") continue;
            auto* ground = t->gameObject()->parent()->GetComponent<engine::Image>();
            ASSERT_NE(ground, nullptr) << t->text;
            // Without a sprite the image is one flat colour, so its color field really is what
            // lies behind the letters. With a picture there, the ratio below would say nothing.
            ASSERT_EQ(ground->sprite, nullptr) << t->text;
            // 4.5 is the minimum contrast that WCAG level AA asks for normal-sized text.
            EXPECT_GE(Contrast(t->color, ground->color), 4.5) << t->text << " with " << stars;
        }
    }
}

// Stored pet data that no zoo could have written: a choice that is no kind, and levels
// outside 1 to 5. The zoo shows what it can and spends nothing it should not.
TEST_F(PetSceneTest, StoredPetDataOutOfRangeIsReadAsTheNearestSenseAndCostsNothing) {
    // The unknown name must lead to no large pet and no marked slot, while the zoo still opens.
    Data().PetName.ChangeValue(std::string("dragon"));
    Own("cat", 9);
    Own("dog", 0);
    Data().StarNum.SetIntValue(100000);
    PetScene* zoo = OpenZoo();
    ASSERT_NE(zoo, nullptr);
    EXPECT_EQ(zoo->_showPet.get(), nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(zoo->SlotBgOf(static_cast<PetType>(i)), PetScene::kNormalBg);
    // Level 9 is read as 5: nothing more to buy.
    TapPet(zoo, PetType::cat);
    EXPECT_FALSE(zoo->buyBtn->activeSelf());
    // Level 9 must be capped before the price is worked out, or this call could charge for a step
    // beyond the last.
    zoo->BuyPet();
    EXPECT_EQ(Data().StarNum.DataInt(), 100000);
    // Level 0 is read as 1: the next step is level 2, at the upgrade price.
    TapPet(zoo, PetType::dog);
    // The same rule as for the other pets, base plus level times step: 260 + 1 * 310 = 570. Had
    // level 0 been used as stored, the price would be 260.
    EXPECT_EQ(zoo->petPriceTxt->text, std::to_string(260 + 310));
    Tap(zoo->buyBtn.get());
    Frames(1);
    // The upgrade goes from the level as read, 1, to 2, not from the stored 0 to 1.
    EXPECT_EQ(PetManeger::OwnedLevel(PetType::dog), 2);
    EXPECT_EQ(Data().StarNum.DataInt(), 100000 - 570);
    // The purchase also replaces the unknown choice with a real kind.
    EXPECT_EQ(Data().PetName.DataString(), "dog");
}

}  // namespace
