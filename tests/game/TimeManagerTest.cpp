// Tests of the countdown timers: the count of one timer, the service's ticking, callbacks and
// removal, and saving and restoring the list across a restart on the same data folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "game/save/AESEncryption.h"
#include "game/save/LocalDataManager.h"
#include "game/save/TimeManager.h"
#include "tests/game/GameWorld.h"

namespace {

using engine::PlayerPrefs;

constexpr float kFrame = 1.0f / 60.0f;

std::string Report(int minute, int second) {
    return std::to_string(minute) + "-" + std::to_string(second);
}

class Timers : public game_test::GameWorld {
  protected:
    void SetUp() override {
        folder_ = MakeScratch("timers");
        OpenPrefs(folder_);
        LocalDataManager::ResetForTests();
        StartEngine();
    }
    void TearDown() override {
        GameWorld::TearDown();
        LocalDataManager::ResetForTests();
    }

    // A new service on its own object, started.
    TimeManager* StartService() {
        manager_ = engine::GameObject::Create("time")->AddComponent<TimeManager>();
        engine::Engine::Step(kFrame);
        return manager_;
    }
    static void Seconds(float s) { engine::Engine::RunFor(s); }

    // A callback that records what it is told.
    std::function<void(int, int)> Recorder(std::vector<std::string>& into) {
        return [&into](int m, int s) { into.push_back(Report(m, s)); };
    }
    // The decrypted value stored under a name at level 0; empty when absent.
    static std::string Stored(const std::string& name) {
        if (!PlayerPrefs::HasKey("0-" + name)) return "";
        return AESEncryption::Md5Decrypt(PlayerPrefs::GetString("0-" + name)).value_or("?");
    }
    // The engine ended and the settings store closed, as when the app quits; then both again
    // on the same folder.
    void Restart() {
        engine::Engine::Shutdown();
        PlayerPrefs::ResetForTests();
        PlayerPrefs::Open(folder_);
        StartEngine();
    }

    std::filesystem::path folder_;
    TimeManager* manager_ = nullptr;
};

// ---------------------------------------------------------------- one timer's count

TEST_F(Timers, ACountdownReportsEachSecondDownToZeroThenStaysSilent) {
    struct Case {
        int minute, second;
        int ticks;
        // What is reported, tick by tick from the first; and the tick at which End comes.
        std::vector<std::string> reports;
        int endAt;
    };
    const Case cases[] = {
        {0, 3, 5, {"0-2", "0-1", "0-0"}, 3},
        {0, 1, 3, {"0-0"}, 1},
        {0, 0, 2, {}, 0},
        {1, 2, 3, {"1-1", "0-60", "0-59"}, 62},
        // A whole minute: its first second goes at the first tick.
        {1, 0, 2, {"0-59", "0-58"}, 60},
    };
    for (const Case& c : cases) {
        TimeItem item;
        item.TimeKey = "t";
        item.Minute = c.minute;
        item.Second = c.second;
        std::vector<std::string> heard;
        item.call = Recorder(heard);
        int endedAt = 0;
        for (int tick = 1; tick <= std::max(c.ticks, c.endAt + 1); ++tick) {
            item.Tick();
            if (item.End && endedAt == 0) endedAt = tick;
        }
        heard.resize(std::min(heard.size(), c.reports.size()));
        EXPECT_EQ(heard, c.reports) << c.minute << ":" << c.second;
        EXPECT_EQ(endedAt, c.endAt) << c.minute << ":" << c.second;
        EXPECT_EQ(item.Minute * 60 + item.Second, 0);
    }
}

// ---------------------------------------------------------------- the service

TEST_F(Timers, TheServiceTicksOnceASecondAndStoresTheLastTick) {
    TimeManager* timers = StartService();
    EXPECT_EQ(TimeManager::Instacne, timers);
    std::vector<std::string> heard;
    EXPECT_FALSE(timers->AddTime("egg", 0, 3, Recorder(heard)));
    Seconds(0.9f);
    EXPECT_TRUE(heard.empty());
    Seconds(5.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"0-2", "0-1", "0-0"}));
    EXPECT_EQ(Stored("egg"), "0-0");

    // Adding it again keeps the count and only swaps the callback; it tells that it ended.
    std::vector<std::string> later;
    EXPECT_TRUE(timers->AddTime("egg", 5, 0, Recorder(later)));
    EXPECT_EQ(timers->timeDic.Find("egg")->Minute, 0);
    Seconds(2.0f);
    EXPECT_TRUE(later.empty());
}

TEST_F(Timers, RemovingTheCallbackKeepsTheCountRemovingTheTimerStopsIt) {
    TimeManager* timers = StartService();
    std::vector<std::string> heard;
    timers->AddTime("a", 0, 10, Recorder(heard));
    timers->AddTime("b", 0, 10, nullptr);
    Seconds(1.0f);
    timers->RemoveTimeCall("a");
    Seconds(2.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"0-9"}));
    EXPECT_EQ(timers->timeDic.Find("a")->Second, 7);
    EXPECT_EQ(Stored("a"), "0-7");

    timers->RemoveTime("a");
    EXPECT_EQ(timers->timeDic.Find("a"), nullptr);
    EXPECT_EQ(Stored("a"), "");
    EXPECT_EQ(timers->PerSecondEvent.size(), 1u);
    Seconds(1.0f);
    EXPECT_EQ(Stored("a"), "");
    EXPECT_EQ(Stored("b"), "0-6");
    timers->RemoveTime("nothing");  // no timer: nothing happens

    timers->DeleAllTimeItem();
    EXPECT_TRUE(timers->timeDic.empty());
    EXPECT_TRUE(timers->PerSecondEvent.empty());
    EXPECT_EQ(Stored("b"), "");
}

TEST_F(Timers, TimersComeBackAfterARestartOnTheSameDataFolder) {
    TimeManager* timers = StartService();
    std::vector<std::string> heard;
    timers->AddTime("egg", 1, 2, Recorder(heard));
    timers->AddTime("nap", 0, 5, nullptr);
    Seconds(2.0f);
    ASSERT_EQ(heard, (std::vector<std::string>{"1-1", "0-60"}));

    // Quitting ends the service, which saves the list and writes the store.
    Restart();
    timers = StartService();
    Seconds(0.5f);
    ASSERT_TRUE(timers->loadAllItem());
    ASSERT_EQ(timers->timeDic.size(), 2u);
    auto egg = timers->timeDic.Find("egg");
    ASSERT_NE(egg, nullptr);
    EXPECT_EQ(Report(egg->Minute, egg->Second), "0-60");
    EXPECT_EQ(egg->call, nullptr);
    EXPECT_EQ((*timers->timeDic.begin())->TimeKey, "egg");
    // And they go on counting; a callback can be given again.
    std::vector<std::string> again;
    EXPECT_FALSE(timers->AddTime("egg", 9, 9, Recorder(again)));
    Seconds(1.0f);
    EXPECT_EQ(again, (std::vector<std::string>{"0-59"}));
    EXPECT_EQ(timers->timeDic.Find("nap")->Second, 2);
}

TEST_F(Timers, AShorterListClearsTheEntriesALongerOneLeft) {
    TimeManager* timers = StartService();
    for (const char* name : {"a", "b", "c"}) timers->AddTime(name, 0, 30, nullptr);
    timers->SaveTimeItem();
    ASSERT_NE(Stored("timeItem_2"), "");
    timers->RemoveTime("a");
    timers->RemoveTime("c");
    timers->SaveTimeItem();
    EXPECT_NE(Stored("timeItem_0").find("\"b\""), std::string::npos);
    EXPECT_EQ(Stored("timeItem_1"), "");
    EXPECT_EQ(Stored("timeItem_2"), "");

    Restart();
    timers = StartService();
    Seconds(0.1f);
    ASSERT_EQ(timers->timeDic.size(), 1u);
    EXPECT_NE(timers->timeDic.Find("b"), nullptr);
}

TEST_F(Timers, NothingIsSavedBeforeTheStoredTimersAreAllBack) {
    // Two stored timers: the second comes back at the end of the first frame, the end of the
    // list is seen at the end of the next.
    TimeManager* timers = StartService();
    timers->AddTime("a", 0, 30, nullptr);
    timers->AddTime("b", 0, 30, nullptr);
    Restart();
    timers = engine::GameObject::Create("time")->AddComponent<TimeManager>();
    engine::Engine::Step(kFrame);
    ASSERT_FALSE(timers->loadAllItem());
    timers->AddTime("new", 0, 5, nullptr);
    timers->SetEnabled(false);
    EXPECT_EQ(Stored("timeItem_2"), "");
    timers->SetEnabled(true);
    engine::Engine::Step(kFrame);
    EXPECT_TRUE(timers->loadAllItem());
    timers->SaveTimeItem();
    EXPECT_NE(Stored("timeItem_2").find("\"new\""), std::string::npos);
}

TEST_F(Timers, AnUnreadableStoredTimerStopsTheRestoreAndIsKept) {
    LocalDataManager::SetString("timeItem_0",
                                R"({"TimeKey":"a","Minute":0,"Second":9,"End":false})");
    LocalDataManager::SetString("timeItem_1", R"({"TimeKey":"b","Minute":-1})");
    std::vector<std::string> lines;
    Listen([&](std::string_view kind, std::string_view text) {
        if (kind == "log") lines.emplace_back(text);
    });
    TimeManager* timers = StartService();
    Seconds(0.1f);
    EXPECT_FALSE(timers->loadAllItem());
    EXPECT_EQ(timers->timeDic.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("timeItem_1"), std::string::npos) << lines[0];
    timers->SaveTimeItem();
    EXPECT_EQ(Stored("timeItem_1"), R"({"TimeKey":"b","Minute":-1})");

    for (const char* bad : {"", "[1]", R"({"TimeKey":1,"Minute":0,"Second":1,"End":false})",
                            R"({"TimeKey":"x","Minute":0,"Second":1.5,"End":false})",
                            R"({"TimeKey":"x","Minute":0,"Second":1,"End":0})"}) {
        TimeItem out;
        EXPECT_FALSE(TimeItem::FromJson(bad, out)) << bad;
    }
}

}  // namespace
