// The pet catalogue: prices, looks by level, the chosen pet, the cache, the shared look of a
// kind, voices and motions, over the real save store and sound service.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/content/GameDefine.h"
#include "game/core/SoundManager.h"
#include "game/save/DataManager.h"
#include "game/widgets/FollowBody.h"
#include "game/widgets/PetManeger.h"
#include "game/widgets/PetTemplates.h"
#include "tests/game/GameWorld.h"

namespace {

// Time handed to each engine step: one frame at 60 frames a second.
inline constexpr float kFrame = 1.0f / 60.0f;

// The header of a PNG of the given size: enough for the resources to know the picture.
inline void WritePngHeader(const std::filesystem::path& file, int w, int h) {
    // An output stream does not create missing folders, so without this call the write would fail
    // and the picture would not exist.
    std::filesystem::create_directories(file.parent_path());
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> bytes(sig, sig + 8);
    auto be32 = [&](uint32_t v) {
        // Appends the number with its highest byte first, the order PNG uses. For 360, which is
        // 0x168, the shifts 24, 16, 8 and 0 give the bytes 00 00 01 68.
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<unsigned char>(v >> s));
    };
    // The length counts only the chunk's data, not its name or checksum: 4 bytes of width, 4 of
    // height and the 5 single bytes below make 13.
    be32(13);
    for (char c : std::string("IHDR")) bytes.push_back(static_cast<unsigned char>(c));
    be32(static_cast<uint32_t>(w));
    be32(static_cast<uint32_t>(h));
    // Bit depth 8 and colour type 6 (red, green, blue, alpha), then the standard compression,
    // filter and no interlacing.
    for (unsigned char c : {8, 6, 0, 0, 0}) bytes.push_back(c);
    be32(0);  // checksum, not read
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Fixture that runs the managers inside a stepping engine, over a scratch folder with its own
// prefs and stub pictures. Tests write owned levels and the chosen pet straight into the save
// data, call the pet manager, then read the result from the created object, its shared material,
// the log or the collected sounds.
class PetWorld : public game_test::GameWorld {
  protected:
    // The order matters: the engine and folders come first, then pictures, templates and clips,
    // and only then the managers, so that what they look up is already there. A fatal failure here
    // makes the test framework skip the test body.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartEngine());
        const std::filesystem::path& scratch = MakeScratch("pp_pets");
        OpenPrefs(scratch / "prefs");
        UseAssets(scratch / "assets");
        for (int k = 0; k < GameDefine::kPetTypeCount; ++k) {
            std::string name(GameDefine::ToName(static_cast<GameDefine::PetType>(k)));
            // One picture for each level from 1 to 5, for example puppy_01.png to puppy_05.png.
            // Nothing is written for other levels, which the missing look test relies on.
            for (int lv = 1; lv <= 5; ++lv) {
                WritePngHeader(scratch / "assets" / "chibi_pets_pack" / "Textures" /
                                   (name + "_0" + std::to_string(lv) + ".png"),
                               360, 360);
            }
        }
        WritePngHeader(scratch / "assets" / "pets" / "shadow.png", 240, 60);
        RegisterPetTemplates();
        // Stands outside any game object and serves only to read how many voices each kind has, so
        // the registered clips follow the manager's own table. A count of 2 registers the voices 0
        // and 1.
        PetManeger probe;
        for (int k = 0; k < GameDefine::kPetTypeCount; ++k) {
            std::string name(GameDefine::ToName(static_cast<GameDefine::PetType>(k)));
            for (int n = 0; n < probe.petAudioLenght[static_cast<size_t>(k)]; ++n) {
                engine::Resources::RegisterClip(PetManeger::VoiceName(name, n), 0.4f);
            }
        }
        // Keeps just the messages of kind "sound", in the order they arrive, so that tests can
        // count and name the clips played.
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") sounds_.emplace_back(text);
        });
        managers_ = engine::GameObject::Create("Managers");
        // Keeps the managers alive across scene loads. The test that changes scenes goes on using
        // pets_ afterwards.
        engine::GameObject::DontDestroyOnLoad(managers_);
        data_ = managers_->AddComponent<DataManager>();
        pets_ = managers_->AddComponent<PetManeger>();
        managers_->AddComponent<SoundManager>();
        // A frame passes before the instances are checked. The checks then make sure that the
        // shared instances are the components created here, not ones left from elsewhere.
        engine::Engine::Step(kFrame);
        ASSERT_EQ(PetManeger::Instance, pets_);
        ASSERT_EQ(DataManager::Instance, data_);
        ASSERT_NE(SoundManager::Instance, nullptr);
    }
    // Returns a reference, so edits reach the live save data that the manager reads. It holds both
    // the level pairs by kind name and the chosen pet's name.
    BaseData& PetSlot() { return data_->MainData.PetName; }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    // The shared material of a pet's mesh (child 1 of child 0).
    static engine::MaterialPtr MeshMaterial(engine::GameObject* pet) {
        // Relies on the template's layout and checks nothing on the way, so callers make sure the
        // pet is not null first.
        return pet->child(0)->child(1)->GetComponent<engine::Image>()->material;
    }
    // Gives an empty string when the material has no texture, so a missing look shows up as a
    // failed comparison and not as a crash.
    static std::string LookPath(engine::GameObject* pet) {
        auto tex = MeshMaterial(pet)->mainTexture();
        return tex ? tex->path : std::string();
    }
    size_t LogCount() const { return engine::Log::Lines().size(); }
    // Sums the top-level objects of all listed scenes. Tests compare the count before and after a
    // call to see whether it left an object behind.
    static size_t RootCount() {
        size_t n = 0;
        for (auto* s : engine::SceneManager::scenes()) n += s->roots().size();
        return n;
    }

    // Plain pointers filled in SetUp; the engine owns the objects. Tests use them unchecked
    // because a failed SetUp never reaches a test body.
    engine::GameObject* managers_ = nullptr;
    DataManager* data_ = nullptr;
    PetManeger* pets_ = nullptr;
    std::vector<std::string> sounds_;
};

using GameDefine::PetType;

TEST_F(PetWorld, PricesFollowTheOwnedLevel) {
    struct Case {
        PetType kind;
        std::vector<int32_t> savedLevels;  // pairs added for the kind, in order
        int32_t price;
    };
    // With no pair the base price applies, and each level adds a fixed step. For puppy that is 40
    // + 60 * level: level 1 gives 100, level 4 gives 280. For cow it is 800 + 1000 * level, so
    // level 4 gives 4800.
    const std::vector<Case> cases = {
        {PetType::puppy, {}, 40},    {PetType::puppy, {1}, 100},    {PetType::puppy, {4}, 280},
        {PetType::puppy, {5}, 340},  {PetType::puppy, {2, 4}, 160},  // the first pair counts
        {PetType::cow, {}, 800},     {PetType::cow, {1}, 1800},     {PetType::cow, {4}, 4800},
        {PetType::sheep, {3}, 2780}, {PetType::chicken, {2}, 400},
    };
    for (const auto& c : cases) {
        std::string name(GameDefine::ToName(c.kind));
        SCOPED_TRACE(name + " with " + std::to_string(c.savedLevels.size()) + " pairs");
        // Starts each case from empty data. Because the first pair of a kind counts, a pair left
        // from the case before would decide the price.
        data_->MainData.PetName = BaseData();
        PetSlot().AddKeyValue("goat", 3);  // another kind's pair changes nothing
        for (int32_t lv : c.savedLevels) PetSlot().AddKeyValue(name, lv);
        EXPECT_EQ(pets_->GetPetPrice(c.kind), c.price);
    }
}

TEST_F(PetWorld, SavedLevelsOutsideOneToFiveAreReadAsTheNearestAndLogged) {
    struct Case {
        int32_t saved;
        int32_t price;
        const char* look;
    };
    // Levels below 1 are priced and dressed as level 1, those above 5 as level 5, so 9 costs 40 +
    // 60 * 5 = 340. The last case is the largest int32_t, where arithmetic on the raw level could
    // overflow.
    for (Case c : {Case{0, 100, "puppy_01"}, Case{-7, 100, "puppy_01"}, Case{9, 340, "puppy_05"},
                   Case{2147483647, 340, "puppy_05"}}) {
        SCOPED_TRACE("saved level " + std::to_string(c.saved));
        data_->MainData.PetName = BaseData();
        PetSlot().AddKeyValue("puppy", c.saved);
        size_t before = LogCount();
        EXPECT_EQ(pets_->GetPetPrice(PetType::puppy), c.price);
        // Checked before GetPet runs, so the single log line belongs to the price call alone.
        EXPECT_EQ(LogCount(), before + 1);
        engine::GameObject* pet = pets_->GetPet(PetType::puppy);
        ASSERT_NE(pet, nullptr);
        EXPECT_EQ(LookPath(pet), std::string("chibi_pets_pack/Textures/") + c.look);
    }
}

TEST_F(PetWorld, NewPetsWearTheLookOfTheirOwnedLevel) {
    PetSlot().AddKeyValue("cat", 3);
    PetSlot().AddKeyValue("dog", 5);
    struct Case {
        PetType kind;
        const char* look;
    };
    // Puppy and cow have no saved pair and so wear the level 1 look, while cat and dog wear their
    // saved levels.
    for (Case c : {Case{PetType::puppy, "puppy_01"}, Case{PetType::cat, "cat_03"},
                   Case{PetType::dog, "dog_05"}, Case{PetType::cow, "cow_01"}}) {
        std::string name(GameDefine::ToName(c.kind));
        SCOPED_TRACE(name);
        size_t roots = RootCount();
        engine::GameObject* pet = pets_->GetPet(c.kind);
        ASSERT_NE(pet, nullptr);
        EXPECT_EQ(pet->name(), name);
        EXPECT_EQ(pet->parent(), nullptr);  // at the top level of the scene
        EXPECT_EQ(RootCount(), roots + 1);
        EXPECT_EQ(pet->GetComponent<FollowBody>()->pet, c.kind);
        EXPECT_EQ(LookPath(pet), std::string("chibi_pets_pack/Textures/") + c.look);
        // The name form gives the same kind and look.
        engine::GameObject* byName = pets_->GetPet(name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->GetComponent<FollowBody>()->pet, c.kind);
        EXPECT_EQ(LookPath(byName), LookPath(pet));
    }
}

TEST_F(PetWorld, NamesThatAreNoKindGiveNothingAndOneLogLine) {
    // Names must match exactly: a capital letter, a trailing space, an empty name and a number
    // written as text are all refused. No half-built object may stay in the scene.
    for (std::string bad : {"dragon", "Puppy", "puppy ", "", "10"}) {
        SCOPED_TRACE("\"" + bad + "\"");
        size_t roots = RootCount(), lines = LogCount();
        EXPECT_EQ(pets_->GetPet(bad), nullptr);
        EXPECT_EQ(RootCount(), roots);
        EXPECT_EQ(LogCount(), lines + 1);
    }
    size_t lines = LogCount();
    // The ten kinds have the values 0 to 9, so 10 is the first value past the end and -1 the last
    // one before the start.
    EXPECT_EQ(pets_->GetPet(static_cast<PetType>(10)), nullptr);
    EXPECT_EQ(pets_->GetPet(static_cast<PetType>(-1)), nullptr);
    EXPECT_EQ(LogCount(), lines + 2);
}

TEST_F(PetWorld, TheChosenPetStandsUnderItsParent) {
    engine::GameObject* spot = engine::GameObject::Create("petpos");
    // An offset parent shows that the pet is placed relative to it: a local position of zero puts
    // it at the spot, not at the origin of the world.
    spot->transform()->SetLocalPosition({300, -200, 0});
    struct Case {
        std::string saved;
        bool shown;
        size_t logLines;
    };
    // An empty choice is a normal state and gives no pet and no log line. A name that is no kind
    // also gives no pet, but is logged once.
    for (const Case& c : {Case{"", false, 0}, Case{"dragon", false, 1}, Case{"cow ", false, 1},
                          Case{"duck", true, 0}}) {
        SCOPED_TRACE("saved \"" + c.saved + "\"");
        data_->MainData.PetName = BaseData();
        // Duck is owned in every case, so a missing pet can only come from the chosen name.
        PetSlot().AddKeyValue("duck", 2);
        if (!c.saved.empty()) PetSlot().ChangeValue(c.saved);
        size_t roots = RootCount(), lines = LogCount(),
               children = static_cast<size_t>(spot->childCount());
        engine::GameObject* pet = pets_->GetCurPet(spot);
        EXPECT_EQ(LogCount(), lines + c.logLines) << ::testing::PrintToString(engine::Log::Lines());
        if (!c.shown) {
            EXPECT_EQ(pet, nullptr);
            EXPECT_EQ(RootCount(), roots);
            EXPECT_EQ(static_cast<size_t>(spot->childCount()), children);
            continue;
        }
        ASSERT_NE(pet, nullptr);
        EXPECT_EQ(pet->parent(), spot);
        EXPECT_EQ(pet->transform()->localPosition(), engine::Vector3(0, 0, 0));
        EXPECT_EQ(pet->transform()->localScale(), engine::Vector3(1, 1, 1));
        EXPECT_EQ(pet->GetComponent<FollowBody>()->pet, PetType::duck);
        EXPECT_EQ(LookPath(pet), "chibi_pets_pack/Textures/duck_02");
    }
    Frames(2);  // a bad saved name leaves nothing behind that breaks the next frames
}

TEST_F(PetWorld, RandomBasePetsCoverEveryKindUnderTheParent) {
    engine::GameObject* spot = engine::GameObject::Create("track");
    // The halved parent must not change the pet's own scale, which is still expected to be 1.
    spot->transform()->SetLocalScale({0.5f, 0.5f, 1});
    PetSlot().AddKeyValue("pig", 4);
    std::set<PetType> seen;
    engine::Random::Seed(7);
    // Stops as soon as all ten kinds have turned up. If the kinds are equally likely, 200 draws
    // miss one with a chance of about 10 * 0.9^200, below one in a hundred million, and the fixed
    // seed makes the run repeatable.
    for (int i = 0; i < 200 && seen.size() < 10; ++i) {
        engine::GameObject* pet = pets_->GetRandomBasePet(spot);
        ASSERT_NE(pet, nullptr);
        EXPECT_EQ(pet->parent(), spot);
        EXPECT_EQ(pet->transform()->localPosition(), engine::Vector3(0, 0, 0));
        EXPECT_EQ(pet->transform()->localScale(), engine::Vector3(1, 1, 1));
        PetType kind = pet->GetComponent<FollowBody>()->pet;
        seen.insert(kind);
        if (kind == PetType::pig) {
            EXPECT_EQ(LookPath(pet), "chibi_pets_pack/Textures/pig_04");
        }
        // Removes the pet at once, so that up to 200 of them do not pile up under the parent.
        engine::GameObject::DestroyImmediate(pet);
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST_F(PetWorld, TheCacheKeepsOneObjectPerKindWhileGetPetMakesNewOnes) {
    engine::GameObject* a = pets_->GetPetByCache(PetType::dog);
    engine::GameObject* b = pets_->GetPetByCache(PetType::dog);
    engine::GameObject* other = pets_->GetPetByCache(PetType::cat);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    // The fresh dogs are made before the look is changed below. A new dog would dress the shared
    // material in the owned level again and undo that change.
    engine::GameObject* fresh1 = pets_->GetPet(PetType::dog);
    engine::GameObject* fresh2 = pets_->GetPet(PetType::dog);
    EXPECT_NE(fresh1, a);
    EXPECT_NE(fresh1, fresh2);

    // A cached pet comes back as it was left, without being dressed again.
    pets_->ChangeTexture(a, "dog", 4);
    a->transform()->SetLocalScale({2, 2, 2});
    EXPECT_EQ(pets_->GetPetByCache(PetType::dog)->transform()->localScale(),
              engine::Vector3(2, 2, 2));
    // Dog has no saved level, so dressing it again would show dog_01. Seeing dog_04 proves that
    // the cache lookup left the look alone.
    EXPECT_EQ(LookPath(a), "chibi_pets_pack/Textures/dog_04");
}

TEST_F(PetWorld, ACachedPetThatWasDestroyedIsMadeAgain) {
    engine::SceneManager::Register("zoo", [] { engine::GameObject::Create("Canvas"); });
    engine::SceneManager::Register("hall", [] { engine::GameObject::Create("Canvas"); });
    // Makes zoo the current scene first, so the cached pet is created in it and goes away with it.
    engine::SceneManager::LoadSceneImmediate("zoo");
    engine::GameObject* cached = pets_->GetPetByCache(PetType::goat);
    ASSERT_NE(cached, nullptr);
    engine::SceneManager::LoadScene("hall");  // the pet was left in the scene, not parked
    Frames(2);
    // From here on the old pointer is stale and is not touched, not even to compare it. The test
    // checks the new pet's kind, and then that the cache holds on to this new one.
    engine::GameObject* again = pets_->GetPetByCache(PetType::goat);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetComponent<FollowBody>()->pet, PetType::goat);
    EXPECT_EQ(pets_->GetPetByCache(PetType::goat), again);
    Frames(2);
}

TEST_F(PetWorld, ALookChangeOnOnePetShowsOnEveryPetOfThatKind) {
    engine::GameObject* a = pets_->GetPet(PetType::puppy);
    engine::GameObject* b = pets_->GetPetByCache(PetType::puppy);
    engine::GameObject* cat = pets_->GetPet(PetType::cat);
    // Compares the materials themselves, not their contents: pets of one kind share one material,
    // whether cached or not, and another kind has its own.
    EXPECT_EQ(MeshMaterial(a), MeshMaterial(b));
    EXPECT_NE(MeshMaterial(a), MeshMaterial(cat));
    pets_->ChangeTexture(a, "puppy", 3);
    EXPECT_EQ(LookPath(b), "chibi_pets_pack/Textures/puppy_03");
    EXPECT_EQ(LookPath(cat), "chibi_pets_pack/Textures/cat_01");
    // A new puppy is dressed in its owned level again (not owned: level 1), and so are all.
    pets_->GetPet(PetType::puppy);
    EXPECT_EQ(LookPath(b), "chibi_pets_pack/Textures/puppy_01");
}

TEST_F(PetWorld, TheMeshDrawsItsLookAndNothingWhenTheLookIsMissing) {
    engine::GameObject* pet = pets_->GetPet(PetType::pony);
    auto* meshImage = pet->child(0)->child(1)->GetComponent<engine::Image>();
    // Half transparency marks the mesh's image, so the draw list can show that the image's colour
    // reaches the drawn item.
    meshImage->color = {1, 1, 1, 0.5f};
    auto drawnLooks = [&] {
        std::vector<std::string> paths;
        for (const auto& item : engine::Engine::BuildDrawList()) {
            // Items without a sprite or texture are passed over, and the search at position 0
            // accepts only paths that begin with the pet pack's folder.
            if (item.sprite && item.sprite->texture &&
                item.sprite->texture->path.rfind("chibi_pets_pack/", 0) == 0) {
                paths.push_back(item.sprite->texture->path);
                EXPECT_FLOAT_EQ(item.color.a, 0.5f);  // tinted by the image colour
            }
        }
        return paths;
    };
    // Compares the whole list, so the look must be drawn exactly once.
    EXPECT_EQ(drawnLooks(), std::vector<std::string>{"chibi_pets_pack/Textures/pony_01"});

    size_t items = engine::Engine::BuildDrawList().size();
    pets_->ChangeTexture(pet, "pony", 7);  // no such look
    // A level passed directly is not pulled into the range 1 to 5 as a saved one is: 7 leaves the
    // material without a texture and does not fall back to level 5.
    EXPECT_EQ(MeshMaterial(pet)->mainTexture(), nullptr);
    EXPECT_TRUE(drawnLooks().empty());
    EXPECT_EQ(engine::Engine::BuildDrawList().size(), items - 1);  // no filled box in its place
    Frames(3);

    pets_->ChangeTexture(nullptr, "pony", 1);  // no pet: a log line, nothing else
    // The managers object has no pet model below it, so this call must return without following
    // children that do not exist.
    pets_->ChangeTexture(managers_, "pony", 1);
    // A valid level after a missing one brings the drawing back, so the empty look is not a
    // lasting state.
    pets_->ChangeTexture(pet, "pony", 2);
    EXPECT_EQ(drawnLooks(), std::vector<std::string>{"chibi_pets_pack/Textures/pony_02"});
}

TEST_F(PetWorld, VoicesAreDrawnFromTheKindsOwnClips) {
    struct Case {
        PetType kind;
        std::set<std::string> voices;
    };
    // Voices are numbered from 0 within their kind, as in pet/pig/pig0 and pet/pig/pig1. Cow has a
    // single clip, so there every draw must give the same one.
    const std::vector<Case> cases = {
        {PetType::cow, {"pet/cow/cow0"}},
        {PetType::puppy,
         {"pet/puppy/puppy0", "pet/puppy/puppy1", "pet/puppy/puppy2", "pet/puppy/puppy3",
          "pet/puppy/puppy4"}},
        {PetType::pig, {"pet/pig/pig0", "pet/pig/pig1"}},
    };
    engine::Random::Seed(11);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(GameDefine::ToName(c.kind)));
        engine::GameObject* pet = pets_->GetPet(c.kind);
        sounds_.clear();
        // Sixty draws are plenty for five clips: if they are equally likely, one stays unheard
        // with a chance of about 5 * 0.8^60, under one in a hundred thousand.
        for (int i = 0; i < 60; ++i) {
            pets_->PlayAudio(pet);
            Frames(1);
        }
        std::set<std::string> heard(sounds_.begin(), sounds_.end());
        // One sound for each call: no call stays silent and none plays twice.
        EXPECT_EQ(sounds_.size(), 60u);
        // Equal sets prove both directions: every clip of the kind was heard, and none from
        // another kind.
        EXPECT_EQ(heard, c.voices);
    }
    size_t lines = LogCount();
    sounds_.clear();
    pets_->PlayAudio(nullptr);
    pets_->PlayAudio(managers_);  // not a pet
    EXPECT_TRUE(sounds_.empty());
    EXPECT_EQ(LogCount(), lines + 2);
}

TEST_F(PetWorld, MotionsPlayByIndexOnTheModel) {
    engine::GameObject* pet = pets_->GetPet(PetType::sheep);
    // The animator sits on the pet's first child, the model, and not on the pet object itself.
    auto* animator = pet->child(0)->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->currentState(), "idle_01");
    struct Case {
        int index;
        const char* state;
    };
    for (Case c : {Case{0, "idle_01"}, Case{3, "attack"}, Case{8, "happy"}, Case{10, "jump"},
                   Case{13, "run"}, Case{19, "walk"}, Case{23, "wash"}}) {
        pets_->AnimatPlay(pet, c.index);
        EXPECT_EQ(animator->currentState(), c.state);
    }
    size_t lines = LogCount();
    // Valid indexes run from 0 to 23. Both calls here are refused, so the state stays at "wash",
    // left by the last case above.
    pets_->AnimatPlay(pet, 24);
    pets_->AnimatPlay(pet, -1);
    EXPECT_EQ(animator->currentState(), "wash");
    pets_->AnimatPlay(nullptr, 3);
    pets_->AnimatPlay(7);  // no pet reference set
    // Two bad indexes, a null pet and an unset reference make four refused calls, with one log
    // line each.
    EXPECT_EQ(LogCount(), lines + 4);

    // The form that takes only an index plays on this reference, which the caller has to set
    // first.
    pets_->pet = pet;
    pets_->AnimatPlay(16);
    EXPECT_EQ(animator->currentState(), "sleeping");

    std::set<std::string> played;
    engine::Random::Seed(3);
    // With 24 equally likely motions, 400 draws miss one with a chance of about 24 * (23/24)^400,
    // roughly one in a million.
    for (int i = 0; i < 400; ++i) {
        pets_->AnimatPlay(pet);
        played.insert(animator->currentState());
    }
    EXPECT_EQ(played.size(), 24u);  // every state, and no other
    // The count alone would not notice a wrong name standing in for a missing one, so each listed
    // name is looked up as well.
    for (const auto& name : pets_->_petAnima) EXPECT_TRUE(played.count(name)) << name;
}

}  // namespace
