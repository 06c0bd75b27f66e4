// The parents' corner: backups (kept, listed, checked, restored byte for byte, reset), the
// gate, the play-time reminder and its rest screen, the sound settings and the star tallies;
// and the app walked through the corner by play scripts, across restarts.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include <algorithm>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "BuildConfig.h"
#include "bench/BenchReports.h"
#include "engine/Audio.h"
#include "engine/Scene.h"
#include "game/core/LayoutKit.h"
#include "game/core/SoundManager.h"
#include "game/parents/Backups.h"
#include "game/parents/ParentsCorner.h"
#include "game/parents/ParentsLayout.h"
#include "game/save/AESEncryption.h"
#include "game/save/PracticeStore.h"
#include "game/save/SaveDocument.h"
#include "game/save/StoredProgress.h"
#include "tests/engine/ScreenshotSupport.h"
#include "tests/game/AppRun.h"
#include "tests/game/GameWorld.h"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using parents::Backups;
using parents::ParentsCorner;

constexpr const char* kKey = "pinyin0";
constexpr std::time_t kDay = 1798100000;  // a fixed day; the corner's clock reads it

// Pays stars in its update, after the services' updates.
struct Earner : engine::Component {
    void Update() override {
        if (stars != 0) DataManager::Instance->MainData.StarNum.ChangeValue(stars);
        stars = 0;
    }
    int stars = 0;
};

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
    static std::string ReadFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The time a backup records, as it records it.
    static std::string Made(std::time_t when) {
        std::tm local{};
        localtime_r(&when, &local);
        char made[32];
        std::strftime(made, sizeof made, "%Y-%m-%d %H:%M:%S", &local);
        return made;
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
    EXPECT_EQ(list.front().made, Made(kDay + 9));  // newest first
    EXPECT_EQ(list.back().made, Made(kDay + 3));
    for (const auto& b : list) EXPECT_TRUE(b.own);

    now_ = kDay + 100;
    Corner().ResetProgress();
    DataManager::Instance->FinishSaves();
    EXPECT_FALSE(PlayerPrefs::HasKey(kKey));
    EXPECT_EQ(Data().StarNum.DataInt(), 0);
    list = Corner().backups();
    ASSERT_EQ(list.front().kind, "before-reset");

    now_ = kDay + 200;
    Corner().RestoreBackup(list.front().file);
    DataManager::Instance->FinishSaves();
    EXPECT_EQ(Corner().message(), "已经恢复。");
    EXPECT_EQ(PlayerPrefs::GetString(kKey), stored);
    EXPECT_EQ(Data().StarNum.DataInt(), 12);
    // Nothing to keep of blank progress, so no before-restore copy of it.
    EXPECT_EQ(Corner().backups().front().kind, "before-reset");
    // The store on disk holds it too.
    PlayerPrefs::ResetForTests();
    PlayerPrefs::Open(scratch());
    EXPECT_EQ(PlayerPrefs::GetString(kKey), stored);
}

// A restore keeps the progress it replaces; when that copy cannot be made, nothing is replaced
// (as a reset does); and the stars it brings are neither earned nor spent.
TEST_F(ParentsWorld, ARestoreKeepsACopyFirstOrReplacesNothingAndIsNeitherEarnedNorSpent) {
    Learn(12);
    std::string why;
    ASSERT_TRUE(Backups::Make("manual", kDay, why)) << why;
    const fs::path twelve = Backups::List().front().file;
    Step();
    Data().StarNum.ChangeValue(30);  // 42 now, 30 earned
    Step();
    DataManager::Instance->FinishSaves();
    const std::string stored42 = PlayerPrefs::GetString(kKey);
    const int64_t earned = Corner().starsEarned(), spent = Corner().starsSpent();
    ASSERT_GE(earned, 30);

    // The copy fails: nothing changes.
    PlayerPrefs::SetFaultHookForTests([](PlayerPrefs::FileStep step) {
        return step == PlayerPrefs::FileStep::WriteTemp ? ENOSPC : 0;
    });
    for (bool restore : {true, false}) {
        if (restore) {
            Corner().RestoreBackup(twelve);
        } else {
            Corner().ResetProgress();
        }
        DataManager::Instance->FinishSaves();
        EXPECT_NE(Corner().message().find(restore ? "没有恢复" : "没有重新开始"), std::string::npos)
            << Corner().message();
        EXPECT_EQ(PlayerPrefs::GetString(kKey), stored42);
        EXPECT_EQ(Data().StarNum.DataInt(), 42);
        EXPECT_EQ(Backups::List().size(), 1u);
    }
    PlayerPrefs::SetFaultHookForTests(nullptr);

    now_ = kDay + 60;
    Corner().RestoreBackup(twelve);
    DataManager::Instance->FinishSaves();
    EXPECT_EQ(Data().StarNum.DataInt(), 12);
    const auto list = Backups::List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().kind, "before-restore");
    std::string kept;
    ASSERT_TRUE(Backups::Read(list.front().file, kept, why)) << why;
    EXPECT_EQ(kept, stored42);
    Step(1.0f / 60, 3);
    EXPECT_EQ(Corner().starsEarned(), earned);
    EXPECT_EQ(Corner().starsSpent(), spent);
}

// The practice record rides along: written into each backup, put back by a restore (cleared
// when the backup has none), cleared by a reset; a backup file sets no other settings key.
TEST_F(ParentsWorld, BackupsCarryThePracticeRecordAndOnlyIt) {
    Learn(5);
    practice::PracticeBook a;
    a.Record({31, 2}, {true, 0}, 100);
    practice::SaveBook(a);
    DataManager::Instance->FinishSaves();
    std::string why;
    ASSERT_TRUE(Backups::Make("manual", kDay, why)) << why;
    const fs::path withA = Backups::List().front().file;
    const auto doc = nlohmann::json::parse(ReadFile(withA));
    EXPECT_EQ(doc["sides"][practice::kStoreKey], a.ToJson());

    practice::PracticeBook b = a;
    b.Record({32, 0}, {false, 0}, 101);
    practice::SaveBook(b);
    now_ = kDay + 10;
    Corner().ResetProgress();
    DataManager::Instance->FinishSaves();
    EXPECT_FALSE(PlayerPrefs::HasKey(practice::kStoreKey));
    const auto beforeReset = nlohmann::json::parse(ReadFile(Backups::List().front().file));
    EXPECT_EQ(beforeReset["kind"], "before-reset");
    EXPECT_EQ(beforeReset["sides"][practice::kStoreKey], b.ToJson());

    now_ = kDay + 20;
    Corner().RestoreBackup(withA);
    DataManager::Instance->FinishSaves();
    EXPECT_EQ(PlayerPrefs::GetString(practice::kStoreKey), a.ToJson());
    EXPECT_EQ(practice::LoadBook().ToJson(), a.ToJson());

    // A backup from before practice was kept, and one that names other keys.
    nlohmann::json old = doc;
    old.erase("sides");
    WriteFile(Backups::Folder() / "progress-20260101-100000-000-manual.json", old.dump());
    now_ = kDay + 30;
    Corner().RestoreBackup(Backups::Folder() / "progress-20260101-100000-000-manual.json");
    DataManager::Instance->FinishSaves();
    EXPECT_FALSE(PlayerPrefs::HasKey(practice::kStoreKey));
    nlohmann::json other = doc;
    other["sides"] = {{"parents.music", "0"}, {practice::kStoreKey, "not a record"}};
    WriteFile(Backups::Folder() / "progress-20260101-110000-000-manual.json", other.dump());
    PlayerPrefs::SetInt("parents.music", 1);
    now_ = kDay + 40;
    Corner().RestoreBackup(Backups::Folder() / "progress-20260101-110000-000-manual.json");
    DataManager::Instance->FinishSaves();
    EXPECT_EQ(PlayerPrefs::GetInt("parents.music"), 1);
    EXPECT_EQ(PlayerPrefs::GetString(practice::kStoreKey), "not a record");
    // Read by the practice screen, it is kept aside and practice starts afresh.
    EXPECT_TRUE(practice::LoadBook().entries().empty());
    EXPECT_EQ(PlayerPrefs::GetString(practice::kAsideKey), "not a record");
}

TEST_F(ParentsWorld, ThePracticePageShowsEachLetterByTypeTheWeakestFirst) {
    Corner().OpenCorner();
    Corner().ShowPage(4);
    Step();
    auto text = [](const char* name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : std::string("(none)");
    };
    EXPECT_EQ(text("PracticeNone"), "还没有练习过。在大厅点“练一练”开始。");
    practice::PracticeBook book;
    for (int i = 0; i < 3; ++i) book.Record({31, 0}, {true, 0}, 5);  // a: box 4
    book.Record({31, 2}, {true, 0}, 5);                              // a in tone 2: box 2
    book.Record({1, 0}, {false, 0}, 5);                              // b: box 1
    book.Record({1, 0}, {true, 0}, 5);                               // ... box 2, 1 of 2
    book.Record({32, 0}, {false, 0}, 5);                             // o: box 1, 0 of 1
    practice::SaveBook(book);
    Corner().ShowPage(4);
    Step();
    EXPECT_EQ(text("Weakest"), "o 1次 0% 第1盒　b 2次 50% 第2盒　a 4次 100% 第2盒");
    EXPECT_EQ(text("PracticeRow_声母"), "b 2次 50% 第2盒");
    EXPECT_EQ(text("PracticeRow_单韵母"), "o 1次 0% 第1盒　a 4次 100% 第2盒");
    EXPECT_EQ(text("PracticeType_复韵母"), "复韵母：还没有练习");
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
        EXPECT_TRUE(Backups::List().empty()) << text;  // and it is not offered
    }
    std::string why;
    EXPECT_FALSE(Backups::Restore(Backups::Folder(), kDay, why));  // a folder
    EXPECT_EQ(PlayerPrefs::GetString(kKey), stored);
    EXPECT_EQ(Data().StarNum.DataInt(), 5);
}

TEST_F(ParentsWorld, OneDailyBackupADayAndNoneOfBlankProgress) {
    fs::remove_all(Backups::Folder());
    Backups::MakeDaily(kDay);
    EXPECT_TRUE(Backups::List().empty());
    Learn(3);
    // A backup made by hand is not the day's daily one.
    std::string why;
    ASSERT_TRUE(Backups::Make("manual", kDay, why)) << why;
    Backups::MakeDaily(kDay);
    Backups::MakeDaily(kDay + 3600);
    EXPECT_EQ(Backups::List().size(), 2u);
    Backups::MakeDaily(kDay + 86400);
    EXPECT_EQ(Backups::List().size(), 3u);
}

// A backup copied in from another machine is never pruned, however many the app makes after
// it; the app's own are kept by the time recorded in them, not by their names.
TEST_F(ParentsWorld, ACopiedInBackupIsNeverPrunedAndOwnOnesGoByTheTimeInside) {
    Learn(4);
    std::string why;
    ASSERT_TRUE(Backups::Make("manual", kDay, why)) << why;
    const fs::path made = Backups::List().front().file;
    nlohmann::json doc = nlohmann::json::parse(ReadFile(made));
    fs::remove(made);
    doc["folder"] = "another machine";
    doc["made"] = "2001-01-01 08:00:00";
    const fs::path copied = Backups::Folder() / "progress-20010101-080000-000-manual.json";
    WriteFile(copied, doc.dump());
    // One of this folder whose name sorts newest but which was made first.
    doc["folder"] = PlayerPrefs::GetString(Backups::kFolderMarkKey);
    doc["made"] = Made(kDay);
    const fs::path misnamed = Backups::Folder() / "progress-29991231-000000-000-manual.json";
    WriteFile(misnamed, doc.dump());

    for (int day = 1; day <= 10; ++day) Backups::MakeDaily(kDay + day * 86400);
    EXPECT_TRUE(fs::exists(copied));
    EXPECT_FALSE(fs::exists(misnamed));
    const auto list = Backups::List();
    ASSERT_EQ(list.size(), Backups::kKept + 1);
    EXPECT_EQ(list.front().made, Made(kDay + 10 * 86400));
    EXPECT_EQ(list.back().file, copied);
    EXPECT_FALSE(list.back().own);
    // And it restores.
    ASSERT_TRUE(Backups::Restore(copied, kDay, why)) << why;
}

// Exam reports are never trimmed and exams can be free: progress with many reports is saved,
// backed up, listed and restored like any other, and the limits of the store, the backups and
// the decoder all make room for ten thousand of them.
TEST_F(ParentsWorld, ManyReportsAreBackedUpListedAndRestoredAndTenThousandFit) {
    constexpr int kReports = 250;  // already more than 4 MiB once stored
    for (int i = 0; i < kReports; ++i) Data().ReportList.push_back(bench_support::MakeReport(i));
    Learn(9);
    const std::string stored = PlayerPrefs::GetString(kKey);
    std::string why;
    ASSERT_TRUE(Backups::Make("manual", kDay, why)) << why;
    const auto list = Backups::List();
    ASSERT_EQ(list.size(), 1u);
    const uintmax_t backupBytes = fs::file_size(list.front().file);
    Corner().ResetProgress();
    DataManager::Instance->FinishSaves();
    ASSERT_EQ(Data().ReportList.size(), 0u);
    Corner().RestoreBackup(list.front().file);
    DataManager::Instance->FinishSaves();
    EXPECT_EQ(Corner().message(), "已经恢复。");
    EXPECT_EQ(Data().ReportList.size(), static_cast<size_t>(kReports));
    EXPECT_EQ(PlayerPrefs::GetString(kKey), stored);

    // Ten thousand such reports, with room to spare, in every limit on the way.
    const uintmax_t perReport = backupBytes / kReports + 1;
    EXPECT_GE(kMaxStoredReports, 10000u);
    EXPECT_LT(perReport * kMaxStoredReports, PlayerPrefs::kMaxFileBytes);
    EXPECT_LE(PlayerPrefs::kMaxFileBytes, Backups::kMaxFileBytes);
}

// A clock that was ahead, or is set back, does not make new backups vanish.
TEST_F(ParentsWorld, ABackupMadeWithTheClockSetBackIsKept) {
    Learn(6);
    std::string why;
    const std::time_t ahead = kDay + 400 * 86400;
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(Backups::Make("daily", ahead + i * 86400, why)) << why;
    ASSERT_TRUE(Backups::Make("manual", kDay, why)) << why;
    auto list = Backups::List();
    ASSERT_EQ(list.size(), Backups::kKept);
    EXPECT_EQ(list.back().made, Made(kDay));

    Corner().ResetProgress();
    DataManager::Instance->FinishSaves();
    EXPECT_EQ(Corner().message(), "已经重新开始。");
    list = Backups::List();
    ASSERT_TRUE(std::any_of(list.begin(), list.end(),
                            [](const auto& b) { return b.kind == "before-reset"; }));
}

// Progress that does not read is never backed up, so the good backups outlive it.
TEST_F(ParentsWorld, ProgressThatDoesNotReadNeverPushesOutTheGoodBackups) {
    Learn(8);
    for (int day = 0; day < 7; ++day) Backups::MakeDaily(kDay + day * 86400);
    const auto good = Backups::List();
    ASSERT_EQ(good.size(), Backups::kKept);
    PlayerPrefs::SetString(kKey, "bm90IGEgc2F2ZQ==");
    for (int day = 7; day < 21; ++day) Backups::MakeDaily(kDay + day * 86400);
    std::string why;
    EXPECT_FALSE(Backups::Make("manual", kDay + 30 * 86400, why));
    const auto after = Backups::List();
    ASSERT_EQ(after.size(), good.size());
    for (size_t i = 0; i < good.size(); ++i) EXPECT_EQ(after[i].file, good[i].file);
}

// What an interrupted backup left is removed at start; nothing else in the folder is.
TEST_F(ParentsWorld, UnfinishedBackupsAreRemovedAndNothingElse) {
    fs::create_directories(Backups::Folder());
    const fs::path leftovers[] = {
        Backups::Folder() / "progress-20261224-103005-042-daily.json.part",
        Backups::Folder() / "progress-20261224-103005-042-daily.json.tmp-a1B2c3",
    };
    const fs::path others[] = {
        Backups::Folder() / "notes.part",
        Backups::Folder() / "progress-20261224-103005-042-daily.json.tmp-a1B2c",
        Backups::Folder() / "mine.json",
    };
    for (const auto& p : leftovers) WriteFile(p, "{\"torn");
    for (const auto& p : others) WriteFile(p, "keep");
    Backups::MakeDaily(kDay);
    for (const auto& p : leftovers) EXPECT_FALSE(fs::exists(p)) << p;
    for (const auto& p : others) EXPECT_TRUE(fs::exists(p)) << p;
}

// Backups are written into a real folder of the data folder, private to the user.
TEST_F(ParentsWorld, BackupsAreNeverWrittenThroughALink) {
    Learn(2);
    const fs::path elsewhere = scratch() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::remove_all(Backups::Folder());
    fs::create_directory_symlink(elsewhere, Backups::Folder());
    std::string why;
    EXPECT_FALSE(Backups::Make("manual", kDay, why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(fs::is_empty(elsewhere));

    fs::remove(Backups::Folder());
    ASSERT_TRUE(Backups::Make("manual", kDay, why)) << why;
    EXPECT_EQ(fs::status(Backups::Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(Backups::List().front().file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ParentsWorld, TheGateAsksAMultiplicationInWordsAndSaysOnlyWhoItIsFor) {
    const std::string words[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    auto number = [&](const std::string& w) {
        for (int i = 0; i < 10; ++i) {
            if (words[i] == w) return i;
        }
        return -1;
    };
    for (int round = 0; round < 20; ++round) {
        heard_.clear();
        Corner().OpenGate([] {});
        Step();
        const std::string& q = Corner().gateQuestion();
        // "<a>乘以<b>等于几？" with a and b from 2 to 9 and a two-digit product to tap.
        const size_t times = q.find("乘以");
        ASSERT_NE(times, std::string::npos) << q;
        const int a = number(q.substr(0, times));
        const int b = number(q.substr(times + std::string("乘以").size(), 3));
        ASSERT_GE(a, 2) << q;
        ASSERT_GE(b, 2) << q;
        EXPECT_EQ(q.substr(times + std::string("乘以").size() + 3), "等于几？");
        EXPECT_EQ(Corner().gateDigits(), std::to_string(a * b));
        EXPECT_EQ(Corner().gateDigits().size(), 2u);
        engine::GameObject* ask = engine::GameObject::Find(parents::kGatePanel)->FindChild("Ask");
        EXPECT_EQ(ask->GetComponent<engine::Text>()->text, q);
        // Said (besides the click): who it is for; never the question or its answer.
        std::erase_if(heard_, [](const std::string& n) { return n.rfind("game/click", 0) == 0; });
        EXPECT_EQ(heard_, std::vector<std::string>{parents::kAskParentsClip});
        Tap("GateCloseBtn");
    }
}

TEST_F(ParentsWorld, TheGateTakesItsDigitsInOrderAndAWrongOneStartsAgain) {
    int passed = 0;
    Corner().OpenGate([&] { ++passed; });
    Step();
    ASSERT_TRUE(Corner().gateOpen());
    const std::string first = Corner().gateDigits();
    ASSERT_EQ(first.size(), 2u);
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

    DataManager::Instance->FinishSaves();  // the settings are written off the frame
    PlayerPrefs::ResetForTests();
    PlayerPrefs::Open(scratch());
    EXPECT_EQ(PlayerPrefs::GetInt(parents::kMusicKey, 1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(parents::kVolumeKey, 100), 50);
}

// The tallies are written in the very save that holds the stars they count: the store on
// disk never holds one without the other.
TEST_F(ParentsWorld, StarsEarnedAndSpentAreTalliedInTheSaveOfTheStars) {
    Step();
    Data().StarNum.ChangeValue(7);
    Step();
    Data().StarNum.ChangeValue(-3);
    Step();
    EXPECT_EQ(Corner().starsEarned(), 7);
    EXPECT_EQ(Corner().starsSpent(), 3);
    DataManager::Instance->FinishSaves();
    EXPECT_EQ(PlayerPrefs::GetInt(parents::kStarsEarnedKey), 7);

    // Stars paid after the corner's update in a frame are counted in that frame's save.
    auto* earner = engine::GameObject::Create("Earner")->AddComponent<Earner>();
    Step();
    earner->stars = 5;
    Step();
    DataManager::Instance->FinishSaves();
    PlayerPrefs::ResetForTests();
    PlayerPrefs::Open(scratch());
    AllGameData onDisk;
    std::string why;
    ASSERT_TRUE(DecodeStoredProgress(PlayerPrefs::GetString(kKey), onDisk, why)) << why;
    EXPECT_EQ(onDisk.StarNum.DataInt(), 9);
    EXPECT_EQ(PlayerPrefs::GetInt(parents::kStarsEarnedKey), 12);
    EXPECT_EQ(PlayerPrefs::GetInt(parents::kStarsSpentKey), 3);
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

// A run that goes straight to the hall and ends keeps everything: the stored progress (100
// reports) byte for byte, and today's play time with this run's seconds added.
TEST_F(ParentsAppTest, AQuitRightAfterTheHallLosesNothing) {
    AllGameData data;
    data.AddAllData();
    data.StarNum.SetIntValue(33);
    for (int n = 0; n < 100; ++n) data.ReportList.push_back(bench_support::MakeReport(n));
    const std::string stored = StoreProgress(data);
    ASSERT_FALSE(stored.empty());
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    Store([&] {
        PlayerPrefs::SetString(parents::kPlayDayKey, today);
        PlayerPrefs::SetInt(parents::kPlaySecondsKey, 100);
    });
    ASSERT_EQ(RunParents("parents_hall.play"), 0) << output_;
    EXPECT_EQ(StoredValue(), stored);
    PlayerPrefs::ResetForTests();
    PlayerPrefs::Open(DataDir());
    if (PlayerPrefs::GetString(parents::kPlayDayKey) == today) {  // else midnight came between
        // The start screen's three seconds and the hall's two, less what a frame rounds off.
        EXPECT_GE(PlayerPrefs::GetInt(parents::kPlaySecondsKey), 104);
    }
    PlayerPrefs::ResetForTests();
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

// The corner's pages: the open page's tab stands out, and each backup row says what it holds.
TEST_F(ParentsWorld, TheOpenTabIsMarkedAndBackupRowsSayDateStarsAndLettersLearned) {
    Learn(12);
    std::string why;
    ASSERT_TRUE(Backups::Make("manual", kDay, why)) << why;
    Corner().OpenCorner();
    Step();
    for (int page : {0, 2, 3}) {
        Corner().ShowPage(page);
        DataManager::Instance->FinishSaves();
        Step(1.0f / 60, 2);
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* tab = engine::GameObject::Find("PageBtn" + std::to_string(i));
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->GetComponent<engine::Image>()->color == parents::kOpenTab, i == page)
                << "page " << page << ", tab " << i;
        }
    }
    engine::GameObject* row = engine::GameObject::Find("Backup0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetComponent<engine::Text>()->text,
              Made(kDay).substr(0, 16) + "  手动备份  12颗星  学会1个字母");
}

// The backup list is read on the disk's thread. When it arrives while a finger is down on
// 重新开始, the button under the finger is the same one and the tap still asks.
TEST_F(ParentsWorld, ATapOnResetSpanningTheListsArrivalStillAsks) {
    Learn(12);
    std::string why;
    ASSERT_TRUE(Backups::Make("manual", kDay, why)) << why;
    Corner().OpenCorner();
    Step();
    Corner().ShowPage(3);
    engine::GameObject* reset = engine::GameObject::Find("ResetBtn");
    ASSERT_NE(reset, nullptr);
    ASSERT_EQ(engine::GameObject::Find("Backup0"), nullptr) << "the list is not read yet";
    const engine::Vector2 at = engine::PlayScript::ScreenCentreOf(reset);
    engine::Input::Push({engine::InputEvent::Type::PointerDown, at});
    Step();
    DataManager::Instance->FinishSaves();
    Step();
    ASSERT_NE(engine::GameObject::Find("Backup0"), nullptr) << "the list has arrived";
    EXPECT_EQ(engine::GameObject::Find("ResetBtn"), reset);
    engine::Input::Push({engine::InputEvent::Type::PointerUp, at});
    Step();
    EXPECT_NE(engine::GameObject::Find("ConfirmPanel"), nullptr);
}

// The restore question stays inside its box, every character of it.
TEST_F(ParentsWorld, TheRestoreQuestionStaysInsideItsBox) {
    std::unique_ptr<engine::Backend> sdl = screenshot::OffscreenBackend();
    if (!sdl) GTEST_SKIP() << "no SDL backend in this build";
    Learn(12);
    std::string why;
    ASSERT_TRUE(Backups::Make("manual", kDay, why)) << why;
    engine::Engine::Shutdown();
    StartEngine(std::move(sdl));
    UseAssets();
    LoadServices();
    Corner().OpenCorner();
    Step();
    Corner().ShowPage(3);
    DataManager::Instance->FinishSaves();
    Step(1.0f / 60, 2);
    Tap("RestoreBtn0");
    Step(1.0f / 60, 2);
    ASSERT_NE(engine::GameObject::Find("ConfirmPanel"), nullptr);
    screenshot::Shot shot = screenshot::Save("parents_restore_confirm");
    ASSERT_TRUE(shot.ok());
    // The box is 1200 wide at the centre: its text's ink within, none in the dim beside it.
    const engine::Color ink = layout::kInk;
    EXPECT_GT(shot.Count({0, 120}, {1200, 260}, ink, 6), 1000);
    EXPECT_EQ(shot.Count({-750, 120}, {300, 260}, ink, 6), 0);
    EXPECT_EQ(shot.Count({750, 120}, {300, 260}, ink, 6), 0);
}

// A store file that was not a store is moved aside at start: the corner says so and offers the
// newest good backup first, and restoring it brings the progress back.
TEST_F(ParentsAppTest, AStoreMovedAsideAtStartIsSaidAndTheNewestGoodBackupRestores) {
    AllGameData data;
    data.AddAllData();
    data.StarNum.SetIntValue(21);
    data.AlphabetLearn.AddKeyValue("31", 1);
    data.Save();
    const std::string stored = *AESEncryption::Md5Encrypt(SaveDocument::Write(data));
    fs::create_directories(DataDir() / "backups");
    const nlohmann::json backup = {{"app", "pinyin-pets"},          {"key", "pinyin0"},
                                   {"made", "2026-12-20 09:00:00"}, {"kind", "daily"},
                                   {"folder", "another machine"},   {"progress", stored}};
    std::ofstream(DataDir() / "backups" / "progress-20261220-090000-000-daily.json")
        << backup.dump();
    std::ofstream(DataDir() / buildconfig::SETTINGS_FILE_NAME) << "torn";

    ASSERT_EQ(RunParents("parents_restore_newest.play"), 0) << output_;
    EXPECT_EQ(StoredValue(), stored);
}

}  // namespace
