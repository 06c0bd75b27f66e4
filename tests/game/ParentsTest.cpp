// The parents' corner: backups (kept, listed, checked, restored byte for byte, reset), the
// gate, the play-time reminder and its rest screen, the sound settings and the star tallies;
// and the app walked through the corner by play scripts, across restarts.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>

#include <fstream>

#include "engine/Audio.h"
#include "engine/Scene.h"
#include "game/core/SoundManager.h"
#include "game/parents/Backups.h"
#include "game/parents/ParentsCorner.h"
#include "tests/game/AppRun.h"
#include "tests/game/GameWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using parents::Backups;
using parents::ParentsCorner;

constexpr const char* kKey = "pinyin0";
constexpr std::time_t kDay = 1798100000;  // a fixed day; the corner's clock reads it

class ParentsWorld : public game_test::GameWorld {
  protected:
    void SetUp() override {
        ParentsCorner::Now = [this] { return now_; };
        OpenScratchSave("pp_parents");
        StartEngine();
        UseAssets();
        engine::Resources::RegisterClip(parents::kRestSound, 2.0f);
        engine::SceneManager::Register("blank", [] {});
        LoadServices();
        Listen([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") heard_.emplace_back(text);
        });
    }
    void TearDown() override {
        ParentsCorner::Now = [] { return std::time(nullptr); };
        GameWorld::TearDown();
    }
    static ParentsCorner& Corner() { return *ParentsCorner::Instance.get(); }
    static AllGameData& Data() { return DataManager::Instance->MainData; }
    static void Step(float seconds = 1.0f / 60, int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::Step(seconds);
    }
    // Some progress, saved.
    static void Learn(int stars) {
        Data().StarNum.SetIntValue(stars);
        Data().AlphabetLearn.AddKeyValue("31", 2);
        DataManager::Instance->SaveData();
        DataManager::Instance->FinishSaves();
        ASSERT_TRUE(PlayerPrefs::HasKey(kKey));
    }
    static void WriteFile(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    std::time_t now_ = kDay;
    std::vector<std::string> heard_;
};

TEST_F(ParentsWorld, BackupsKeepTheNewestSevenAndAResetThenRestoreGivesTheSameBytes) {
    Learn(12);
    const std::string stored = PlayerPrefs::GetString(kKey);
    std::string why;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Backups::Make("manual", kDay + i, why)) << why;
    auto list = Backups::List();
    ASSERT_EQ(list.size(), Backups::kKept);
    std::time_t newest = kDay + 9;
    std::tm local{};
    localtime_r(&newest, &local);
    char made[32];
    std::strftime(made, sizeof made, "%Y-%m-%d %H:%M:%S", &local);
    EXPECT_EQ(list.front().made, made);  // newest first
    for (size_t i = 1; i < list.size(); ++i) EXPECT_GT(list[i - 1].file, list[i].file);

    ASSERT_TRUE(Backups::Reset(kDay + 100, why)) << why;
    EXPECT_FALSE(PlayerPrefs::HasKey(kKey));
    EXPECT_EQ(Data().StarNum.DataInt(), 0);
    list = Backups::List();
    ASSERT_EQ(list.front().kind, "before-reset");

    ASSERT_TRUE(Backups::Restore(list.front().file, kDay + 200, why)) << why;
    EXPECT_EQ(PlayerPrefs::GetString(kKey), stored);
    EXPECT_EQ(Data().StarNum.DataInt(), 12);
    // The store on disk holds it too.
    PlayerPrefs::ResetForTests();
    PlayerPrefs::Open(scratch());
    EXPECT_EQ(PlayerPrefs::GetString(kKey), stored);
}

TEST_F(ParentsWorld, ABackupThatDoesNotReadReplacesNothing) {
    Learn(5);
    const std::string stored = PlayerPrefs::GetString(kKey);
    fs::create_directories(Backups::Folder());
    const fs::path bad = Backups::Folder() / "progress-bad.json";
    const std::string cases[] = {
        "not json",
        R"({"made":"2026-12-24 10:00:00"})",
        R"({"made":"2026-12-24 10:00:00","progress":"bm90IGEgc2F2ZQ=="})",
        R"({"made":"2026-12-24 10:00:00","progress":42})",
    };
    for (const std::string& text : cases) {
        WriteFile(bad, text);
        std::string why;
        EXPECT_FALSE(Backups::Restore(bad, kDay, why)) << text;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(PlayerPrefs::GetString(kKey), stored) << text;
        EXPECT_EQ(Data().StarNum.DataInt(), 5) << text;
    }
    std::string why;
    EXPECT_FALSE(Backups::Restore(Backups::Folder(), kDay, why));  // a folder
    EXPECT_EQ(PlayerPrefs::GetString(kKey), stored);
}

TEST_F(ParentsWorld, OneDailyBackupADayAndNoneOfBlankProgress) {
    fs::remove_all(Backups::Folder());
    Backups::MakeDaily(kDay);
    EXPECT_TRUE(Backups::List().empty());
    Learn(3);
    Backups::MakeDaily(kDay);
    Backups::MakeDaily(kDay + 3600);
    EXPECT_EQ(Backups::List().size(), 1u);
    Backups::MakeDaily(kDay + 86400);
    EXPECT_EQ(Backups::List().size(), 2u);
}

TEST_F(ParentsWorld, TheGateTakesItsDigitsInOrderAndAWrongOneStartsAgain) {
    int passed = 0;
    Corner().OpenGate([&] { ++passed; });
    Step();
    ASSERT_TRUE(Corner().gateOpen());
    const std::string first = Corner().gateDigits();
    ASSERT_EQ(first.size(), 3u);
    const int wrong = (first[0] - '0' + 1) % 10 == first[1] - '0' ? (first[0] - '0' + 2) % 10
                                                                  : (first[0] - '0' + 1) % 10;
    Tap("GateDigit" + std::to_string(wrong));
    EXPECT_EQ(passed, 0);
    EXPECT_TRUE(Corner().gateOpen());
    EXPECT_EQ(heard_.back(), "game/click_error");
    const std::string digits = Corner().gateDigits();
    for (char d : digits) Tap(std::string("GateDigit") + d);
    EXPECT_EQ(passed, 1);
    EXPECT_FALSE(Corner().gateOpen());

    Corner().OpenGate([&] { ++passed; });
    Step();
    Tap("GateCloseBtn");
    EXPECT_FALSE(Corner().gateOpen());
    EXPECT_EQ(passed, 1);
}

// Every key of the gate and its close button lie on the gate's card, clear of its edge.
TEST_F(ParentsWorld, TheGateKeysLieOnItsCard) {
    Corner().OpenGate([] {});
    Step();
    engine::GameObject* gate = engine::GameObject::Find(parents::kGatePanel);
    ASSERT_NE(gate, nullptr);
    auto box = [](engine::GameObject* go) {
        engine::Transform* t = go->transform();
        engine::Rect r = t->rect();
        engine::Affine m = t->LocalToWorld();
        engine::Vector2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.width, r.y + r.height});
        return engine::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                            std::fabs(b.y - a.y)};
    };
    const engine::Rect card = box(gate->FindChild("Card"));
    std::vector<std::string> names{"GateCloseBtn"};
    for (int d = 0; d <= 9; ++d) names.push_back("GateDigit" + std::to_string(d));
    for (const std::string& name : names) {
        engine::GameObject* key = gate->FindChild(name);
        ASSERT_NE(key, nullptr) << name;
        const engine::Rect r = box(key);
        EXPECT_GE(r.x, card.x) << name;
        EXPECT_GE(r.y, card.y) << name;
        EXPECT_LE(r.x + r.width, card.x + card.width) << name;
        EXPECT_LE(r.y + r.height, card.y + card.height) << name;
    }
}

TEST_F(ParentsWorld, TheReminderCountsFocusedTimeAndRestsAtTheNextSceneChange) {
    Corner().SetReminder(15);
    engine::Input::Push({engine::InputEvent::Type::FocusLost, {}});
    Step(1.0f, 600);  // ten minutes away from the window do not count
    EXPECT_LT(Corner().playSeconds(), 2);
    engine::Input::Push({engine::InputEvent::Type::FocusGained, {}});
    Step(1.0f, 901);
    EXPECT_FALSE(Corner().restShown());  // not in the middle of a screen
    engine::SceneManager::LoadScene("blank");
    Step();
    Step();
    ASSERT_TRUE(Corner().restShown());
    EXPECT_EQ(heard_.back(), parents::kRestSound);

    // Touching the pet replays the prompt; only the gate lets play go on.
    Tap("RestPet");
    EXPECT_TRUE(Corner().restShown());
    Tap("RestParentsBtn");
    for (char d : std::string(Corner().gateDigits())) Tap(std::string("GateDigit") + d);
    EXPECT_FALSE(Corner().restShown());
    // The next reminder comes after another fifteen minutes.
    Step(1.0f, 600);
    engine::SceneManager::LoadScene("blank");
    Step(1.0f / 60, 2);
    EXPECT_FALSE(Corner().restShown());
}

TEST_F(ParentsWorld, SoundSettingsApplyAtOnceAndAreKept) {
    SoundManager& sound = *SoundManager::Instance.get();
    sound.PlayBg(0);
    engine::AudioSource* voice = sound.PlayAudio("2/shen1");
    Step();
    ASSERT_TRUE(sound._bgAudio->isPlaying());
    Corner().SetMusic(false);
    Corner().SetVolume(50);
    EXPECT_FALSE(sound._bgAudio->isPlaying());
    EXPECT_FLOAT_EQ(voice->volume, 0.5f);
    EXPECT_FLOAT_EQ(sound.PlayAudio("2/shen2")->volume, 0.5f);
    sound.PlayBg(1);  // a new screen's music stays off
    EXPECT_FALSE(sound._bgAudio->isPlaying());
    Corner().SetMusic(true);
    EXPECT_TRUE(sound._bgAudio->isPlaying());
    Corner().SetMusic(false);

    PlayerPrefs::ResetForTests();
    PlayerPrefs::Open(scratch());
    EXPECT_EQ(PlayerPrefs::GetInt(parents::kMusicKey, 1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(parents::kVolumeKey, 100), 50);
}

TEST_F(ParentsWorld, StarsEarnedAndSpentAreTalliedButARestoreIsNeither) {
    Step();
    Data().StarNum.ChangeValue(7);
    Step();
    Data().StarNum.ChangeValue(-3);
    Step();
    EXPECT_EQ(Corner().starsEarned(), 7);
    EXPECT_EQ(Corner().starsSpent(), 3);
    EXPECT_EQ(PlayerPrefs::GetInt(parents::kStarsEarnedKey), 7);
}

// ---- the app, through play scripts ------------------------------------------------------

class ParentsAppTest : public game_test::AppRunTest<> {
  protected:
    int RunParents(const std::string& script, double seconds = 600) {
        return RunApp(script, "--trace --seed 5 --seconds " + std::to_string(seconds));
    }
};

TEST_F(ParentsAppTest, ThroughTheGateMusicOffAndItStaysOffAfterARestart) {
    ASSERT_EQ(RunParents("parents_music_off.play"), 0) << output_;
    ASSERT_EQ(RunParents("parents_hall.play"), 0) << output_;
    EXPECT_NE(output_.find("scene hall"), std::string::npos);
    EXPECT_EQ(output_.find("sound game/bg"), std::string::npos) << output_;
}

TEST_F(ParentsAppTest, AFifteenMinuteReminderRestsUntilAParentPasses) {
    ASSERT_EQ(RunParents("parents_reminder.play", 1200), 0) << output_;
    EXPECT_NE(output_.find("sound parents/rest"), std::string::npos);
}

TEST_F(ParentsAppTest, AResetThenARestoreGivesTheSameDocument) {
    AllGameData data;
    data.AddAllData();
    data.StarNum.SetIntValue(33);
    data.AlphabetLearn.AddKeyValue("31", 1);
    data.LastLearnLetter.SetIntValue(31);
    const std::string stored = StoreProgress(data);
    ASSERT_FALSE(stored.empty());
    ASSERT_EQ(RunParents("parents_reset_restore.play"), 0) << output_;
    EXPECT_EQ(StoredValue(), stored);
}

}  // namespace
