// Tests of the sound service and of playing sound lists: player reuse, done-callbacks, the
// clip cache's eviction order, music and clicks.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "game/core/SoundManager.h"
#include "game/core/ToolManager.h"

namespace {

using engine::AudioSource;

// Step length handed to the engine. The frame counts below rest on it: 60 steps make a second, so
// the 0.5 s clip lasts 30 frames.
constexpr float kFrame = 1.0f / 60.0f;

// Each test gets a freshly initialised engine with one SoundManager on its own object, and a log
// of the sounds that started. Time moves only when a test steps frames, so what happens within a
// single frame can be checked exactly.
class SoundManagerTest : public ::testing::Test {
  protected:
    // Called from SetUp and not from a constructor, so a derived fixture's override is the one
    // that runs and its members already exist by then.
    virtual std::unique_ptr<engine::Backend> MakeBackend() { return nullptr; }
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Engine::Init(MakeBackend());
        // Only the clips a test registers exist.
        oldRoot_ = engine::Resources::Root();
        engine::Resources::SetRoot(std::filesystem::temp_directory_path() / "sound-test-no-assets");
        engine::Resources::ClearCaches();
        engine::Resources::RegisterClip("short", 0.5f);
        engine::Resources::RegisterClip("long", 2.0f);
        // Collects clip names with the game time at which they were logged. The lambda holds this,
        // so the observer has to be removed before the fixture is destroyed.
        observer_ = engine::Log::AddObserver([this](std::string_view kind, std::string_view text) {
            if (kind == "sound") heard_.push_back({std::string(text), engine::Time::time()});
        });
        host_ = engine::GameObject::Create("Managers");
        sound_ = host_->AddComponent<SoundManager>();
        Frames(1);
        // The list tests call ToolManager without passing a manager, so Instance has to be the
        // component whose pool they inspect.
        ASSERT_EQ(SoundManager::Instance.get(), sound_);
    }
    void TearDown() override {
        engine::Log::RemoveObserver(observer_);
        engine::Engine::Shutdown();
        engine::Resources::ClearCaches();
        engine::Resources::SetRoot(oldRoot_);
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    // The added 0.5 rounds to the nearest frame. A quotient such as 29.99999 for 0.5 s would
    // otherwise be cut to 29 frames, one short of the clip's end.
    static void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }

    std::vector<std::string> HeardNames() const {
        std::vector<std::string> out;
        for (auto& h : heard_) out.push_back(h.name);
        return out;
    }

    struct Heard {
        std::string name;
        double time;
    };
    std::vector<Heard> heard_;
    int observer_ = 0;
    std::filesystem::path oldRoot_;
    engine::GameObject* host_ = nullptr;
    // Points into the engine's object, so it is good only until Shutdown in TearDown.
    SoundManager* sound_ = nullptr;
};

TEST_F(SoundManagerTest, PlayersAreReusedOnlyWhenFree) {
    AudioSource* first = sound_->PlayAudio("short");
    // Started in the same frame, so the first player is still busy and a second one has to be
    // made.
    AudioSource* second = sound_->PlayAudio("short");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(sound_->_audioSourceList, (std::vector<AudioSource*>{first, second}));
    EXPECT_EQ(first->gameObject(), host_);

    // 0.6 s is 36 frames, past the 30 of "short". Neither player has a callback pending, so both
    // are free, and they are handed out again in pool order.
    Seconds(0.6f);
    ASSERT_FALSE(first->isPlaying());
    ASSERT_FALSE(second->isPlaying());
    EXPECT_EQ(sound_->PlayAudio("long"), first);
    EXPECT_EQ(sound_->PlayAudio("short"), second);
    // Both busy: the pool grows by one.
    AudioSource* third = sound_->PlayAudio("short");
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(sound_->_audioSourceList.size(), 3u);
    EXPECT_EQ(HeardNames(), (std::vector<std::string>{"short", "short", "long", "short", "short"}));
}

TEST_F(SoundManagerTest, OneShotKeepsThePlayersVolumeAndSetsLooping) {
    AudioSource* p = sound_->PlayAudio("long", true);
    EXPECT_TRUE(p->loop);
    EXPECT_FLOAT_EQ(p->volume, 1.0f);
    ASSERT_EQ(p->clip->name, "long");
    // 300 frames, two and a half lengths of the 2 s clip: only looping keeps it playing this long.
    Seconds(5);
    EXPECT_TRUE(p->isPlaying());
    sound_->StopAudio(p);
    EXPECT_FALSE(p->isPlaying());
    // The same player comes back with loop still true from its last use, so the call has to write
    // the flag even when it is false.
    EXPECT_EQ(sound_->PlayAudio("short", false), p);
    EXPECT_FALSE(p->loop);
}

// When a done-callback runs, counted in frame checks after the sound was started.
struct CallbackCase {
    const char* what;
    // Starts the sound with the given callback and returns the player used, which afterStart and
    // the dictionary check then need.
    std::function<AudioSource*(SoundManager&, std::function<void()>)> start;
    std::function<void(SoundManager&, AudioSource*)> afterStart;  // same frame as the start
    int framesToRun;
    int expectedFrame;  // 0: never within framesToRun
};

TEST_F(SoundManagerTest, DoneCallbacksRunOnceOnTheFirstCheckAfterThePlayerStopped) {
    const std::vector<CallbackCase> cases = {
        {"sound ends (0.5 s = 30 frames)",
         [](SoundManager& s, std::function<void()> cb) { return s.PlayAudio("short", false, cb); },
         nullptr, 60, 30},
        {"missing clip",
         [](SoundManager& s, std::function<void()> cb) {
             return s.PlayAudio("nothing", false, cb);
         },
         nullptr, 10, 1},
        {"stopped at once",
         [](SoundManager& s, std::function<void()> cb) { return s.PlayAudio("long", false, cb); },
         [](SoundManager& s, AudioSource* p) { s.StopAudio(p); }, 10, 1},
        {"stopped with the others",
         [](SoundManager& s, std::function<void()> cb) { return s.PlayAudio("long", false, cb); },
         [](SoundManager& s, AudioSource*) { s.StopAllAudio(); }, 10, 1},
        {"looping keeps playing",
         [](SoundManager& s, std::function<void()> cb) { return s.PlayAudio("short", true, cb); },
         nullptr, 600, 0},
    };
    for (const CallbackCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<long> ranAt;
        const long startFrame = engine::Time::frameCount();
        AudioSource* p = c.start(*sound_, [&] { ranAt.push_back(engine::Time::frameCount()); });
        if (c.afterStart) c.afterStart(*sound_, p);
        // Even a missing clip, which never plays, must not call back before PlayAudio has
        // returned.
        EXPECT_TRUE(ranAt.empty()) << "never from inside the call";
        Frames(c.framesToRun);
        if (c.expectedFrame == 0) {
            EXPECT_TRUE(ranAt.empty());
        } else {
            ASSERT_EQ(ranAt.size(), 1u);
            // The first step after the start counts as 1. A stopped or missing sound is therefore
            // reported at 1, and the 30-frame clip at 30.
            EXPECT_EQ(ranAt[0] - startFrame, c.expectedFrame);
        }
        // The entry goes once its callback has run. The looping player still has its entry, as it
        // never stopped.
        EXPECT_EQ(sound_->_audioCallDic.count(p), c.expectedFrame == 0 ? 1u : 0u);
        // Clears the way for the next case. The looping case still owes a callback that refers to
        // this iteration's ranAt, so the extra frame lets it run while that vector exists.
        sound_->StopAllAudio();
        Frames(1);
    }
}

TEST_F(SoundManagerTest, AStoppedPlayerWithAPendingCallbackIsNotTakenBeforeTheCheck) {
    int stopped = 0, next = 0;
    AudioSource* p = sound_->PlayAudio("long", false, [&] { ++stopped; });
    sound_->StopAudio(p);
    // Same frame: the stopped player still owes its callback.
    AudioSource* q = sound_->PlayAudio("short", false, [&] { ++next; });
    EXPECT_NE(q, p);
    Frames(1);
    EXPECT_EQ(stopped, 1);
    Seconds(1);
    EXPECT_EQ(next, 1);
}

TEST_F(SoundManagerTest, ACallbackMayPlayAgainOnItsOwnPlayer) {
    std::vector<AudioSource*> players;
    int done = 0;
    // The player must already be free when its callback runs, or the inner call would add a second
    // one to the pool. Two plays of 30 frames fit well within the 120 stepped below.
    AudioSource* p = sound_->PlayAudio("short", false, [&] {
        players.push_back(sound_->PlayAudio("short", false, [&] { ++done; }));
    });
    Seconds(2);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0], p);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(sound_->_audioSourceList.size(), 1u);
}

TEST_F(SoundManagerTest, SoundsStartedByACallbackAreCheckedOnTheNextFrame) {
    // A callback that starts a missing sound: its own callback waits for the next check even
    // though its player comes later in the pool.
    AudioSource* busy = sound_->PlayAudio("long");
    std::vector<long> frames;
    sound_->PlayAudio("nothing", false, [&] {
        frames.push_back(engine::Time::frameCount());
        sound_->PlayAudio("nothing", false, [&] { frames.push_back(engine::Time::frameCount()); });
        // The player just used now owes a callback, so this call needs another one further along
        // the pool. A check that went on to newly added players would run this callback in the
        // same frame.
        sound_->PlayAudio("nothing", false, [&] { frames.push_back(engine::Time::frameCount()); });
    });
    Frames(3);
    // The outer callback runs in the first step and both inner ones in the second; the third step
    // adds none.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1], frames[0] + 1);
    EXPECT_EQ(frames[2], frames[0] + 1);
    EXPECT_TRUE(busy->isPlaying());
}

TEST_F(SoundManagerTest, MusicReusesItsPlayerAndIsKeptForMusic) {
    sound_->PlayBg(0);
    AudioSource* bg = sound_->_bgAudio;
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->clip, nullptr);  // no clip "game/bg0" here: plays nothing
    EXPECT_FALSE(bg->isPlaying());
    // Numbers 1 and 2 are used from here on because "game/bg0" has been asked for already, and a
    // missing clip stays cached as missing.
    engine::Resources::RegisterClip("game/bg1", 1.0f);
    engine::Resources::RegisterClip("game/bg2", 1.0f);
    sound_->PlayBg(1);
    EXPECT_EQ(sound_->_bgAudio, bg);
    ASSERT_NE(bg->clip, nullptr);
    EXPECT_EQ(bg->clip->name, "game/bg1");
    sound_->PlayBg("game/bg2");
    EXPECT_EQ(sound_->_bgAudio, bg);
    EXPECT_EQ(bg->clip->name, "game/bg2");
    EXPECT_TRUE(bg->loop);
    EXPECT_FLOAT_EQ(bg->volume, SoundManager::kBgVolume);
    EXPECT_FLOAT_EQ(SoundManager::kBgVolume, 0.3f);
    // Three lengths of the 1 s clip, so the music must be looping.
    Seconds(3);
    EXPECT_TRUE(bg->isPlaying());
    // The music player is part of the same pool as the sounds, which is why StopAllAudio reaches
    // it too.
    EXPECT_EQ(sound_->_audioSourceList.size(), 1u);

    // Stopped music leaves its player to the music: sounds go elsewhere at full volume.
    sound_->StopBg();
    EXPECT_FALSE(bg->isPlaying());
    // PlayAudio leaves a player's volume as it is, so a sound given the music's player would come
    // out at 0.3.
    AudioSource* shot = sound_->PlayAudio("short");
    EXPECT_NE(shot, bg);
    EXPECT_FLOAT_EQ(shot->volume, 1.0f);
    sound_->PlayBg(1);
    EXPECT_TRUE(shot->isPlaying());
    EXPECT_EQ(sound_->_bgAudio, bg);
}

TEST_F(SoundManagerTest, StopBgStopsOnlyTheMusicAndStopAllStopsEverything) {
    sound_->StopBg();  // no music yet: nothing happens
    engine::Resources::RegisterClip("game/bg0", 1.0f);
    sound_->PlayBg(0);
    AudioSource* a = sound_->PlayAudio("long");
    AudioSource* b = sound_->PlayAudio("short", true);
    sound_->StopBg();
    EXPECT_FALSE(sound_->_bgAudio->isPlaying());
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    // Music, a plain sound and a looping one are all playing again before everything is stopped.
    sound_->PlayBg(0);
    sound_->StopAllAudio();
    for (AudioSource* p : sound_->_audioSourceList) EXPECT_FALSE(p->isPlaying());
    // A null player is accepted and ignored.
    sound_->StopAudio(nullptr);
}

TEST_F(SoundManagerTest, ClicksAreTheFiveClickSoundsEquallyLikely) {
    // A fixed seed makes the counts repeatable. Of 5000 clicks each sound expects 1000, with a
    // standard deviation of about 28, so the bounds of 150 either side are more than five
    // deviations wide.
    engine::Random::Seed(7);
    for (int n = 0; n < SoundManager::kClickCount; ++n) {
        engine::Resources::RegisterClip("game/click" + std::to_string(n), 0.1f);
    }
    std::map<std::string, int> counts;
    for (int i = 0; i < 5000; ++i) {
        sound_->PlayClick();
        // Lets earlier clicks end, so players are reused: a 0.1 s click is over after about six
        // frames.
        Frames(1);
    }
    for (auto& h : heard_) ++counts[h.name];
    ASSERT_EQ(counts.size(), 5u);
    for (int n = 0; n < 5; ++n) {
        int c = counts["game/click" + std::to_string(n)];
        EXPECT_GT(c, 850) << n;
        EXPECT_LT(c, 1150) << n;
    }
    heard_.clear();
    AudioSource* p = sound_->PlayAudio("long");
    sound_->PlayClick(3);
    EXPECT_EQ(HeardNames(), (std::vector<std::string>{"long", "game/click3"}));
    EXPECT_TRUE(p->isPlaying());
    // Clicks and sounds started without a callback leave no entry behind.
    EXPECT_TRUE(sound_->_audioCallDic.empty());
}

TEST_F(SoundManagerTest, TheCacheKeepsTheSecondToTenthOnceItIsFull) {
    auto name = [](int i) { return "n" + std::to_string(i); };
    for (int i = 1; i <= 12; ++i) engine::Resources::RegisterClip(name(i), 0.1f);
    auto cached = [&] {
        // Names come in slot order; the set drops that order, so these comparisons look only at
        // which clips are held.
        auto names = sound_->_clipStoreDic.Names();
        return std::set<std::string>(names.begin(), names.end());
    };
    auto expect = [&](std::vector<int> ids) {
        std::set<std::string> want;
        for (int i : ids) want.insert(name(i));
        return want;
    };

    for (int i = 1; i <= 10; ++i) sound_->PlayAudio(name(i));
    EXPECT_EQ(cached(), expect({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Eviction goes by slot, not by age. n11 replaces n1 in the first slot, and n12 then replaces
    // n11 there, so n2 to n10 stay put while the first slot keeps changing.
    sound_->PlayAudio(name(11));
    EXPECT_EQ(cached(), expect({2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // The eleventh took the oldest's slot, the first.
    EXPECT_EQ(sound_->_clipStoreDic.Names().front(), name(11));
    sound_->PlayAudio(name(12));
    EXPECT_EQ(cached(), expect({2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
    EXPECT_EQ(sound_->_clipStoreDic.size(), SoundManager::kClipCacheSize);

    // A cached name is served from the cache; an evicted one is loaded again. A clip
    // registered anew shows which happened.
    engine::Resources::RegisterClip(name(2), 7.0f);
    engine::Resources::RegisterClip(name(11), 7.0f);
    EXPECT_FLOAT_EQ(sound_->GetClip(name(2))->length, 0.1f);
    // Loading n11 again pushes out n12, the current holder of the first slot.
    EXPECT_FLOAT_EQ(sound_->GetClip(name(11))->length, 7.0f);
    EXPECT_EQ(cached(), expect({2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(SoundManagerTest, AMissingClipIsCachedAsMissing) {
    AudioSource* p = sound_->PlayAudio("later");
    EXPECT_EQ(p->clip, nullptr);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(sound_->_clipStoreDic.Contains("later"));
    engine::Resources::RegisterClip("later", 1.0f);
    // The cached null answers even though the clip now exists, so a clip registered after its
    // first request is not seen while that entry stays in the cache.
    EXPECT_EQ(sound_->GetClip("later"), nullptr);
    EXPECT_TRUE(heard_.empty());
}

// A silent backend that keeps the names of the clips whose decoded sound was freed.
class ReleaseRecorder : public engine::Backend {
  public:
    explicit ReleaseRecorder(std::vector<std::string>& released) : released_(released) {}
    bool Init(int, int, const std::string&) override { return true; }
    const char* name() const override { return "release-recorder"; }
    void ReleaseClip(const engine::AudioClip& clip) override { released_.push_back(clip.name); }

  private:
    std::vector<std::string>& released_;
};

class SoundMemoryTest : public SoundManagerTest {
  protected:
    std::unique_ptr<engine::Backend> MakeBackend() override {
        return std::make_unique<ReleaseRecorder>(released_);
    }
    std::vector<std::string> released_;
};

TEST_F(SoundMemoryTest, AClipLeavingTheCacheIsFreedOnceNothingPlaysIt) {
    for (int i = 1; i <= 11; ++i) engine::Resources::RegisterClip("n" + std::to_string(i), 0.1f);
    sound_->PlayAudio("long");  // 2 s, and pushed out below while it still plays
    // Together with "long" in the first slot these fill the ten places, so the next new name
    // pushes "long" out.
    for (int i = 1; i <= 9; ++i) sound_->PlayAudio("n" + std::to_string(i));
    Seconds(0.5f);
    EXPECT_TRUE(released_.empty());  // nothing has left the cache yet

    sound_->PlayAudio("n10");  // pushes out "long", and takes its slot
    sound_->PlayAudio("n11");  // pushes out "n10", which still plays
    Frames(1);
    EXPECT_TRUE(released_.empty());
    // 12 more frames, and the 0.1 s "n10" is over. "long" is at 43 of its 120 frames and must not
    // be freed.
    Seconds(0.2f);
    EXPECT_EQ(released_, (std::vector<std::string>{"n10"}));
    // Frame 103 of 120: "long" still plays, and "n10" is not reported a second time. The next 24
    // frames take it past its end.
    Seconds(1.0f);
    EXPECT_EQ(released_, (std::vector<std::string>{"n10"}));
    Seconds(0.4f);  // "long" has ended
    EXPECT_EQ(released_, (std::vector<std::string>{"n10", "long"}));

    // A clip that comes back into the cache before the check keeps its sound.
    released_.clear();
    sound_->PlayAudio("n10");  // pushes out "n11", which has finished
    // Had the eviction itself freed the clip, "n11" would have lost its sound one call earlier.
    // Freeing waits for the frame's check, which finds it cached again.
    sound_->GetClip("n11");    // pushes out "n10", and "n11" is cached again
    Frames(1);
    EXPECT_TRUE(released_.empty());
    Seconds(0.2f);
    EXPECT_EQ(released_, (std::vector<std::string>{"n10"}));
}

TEST(ClipStoreTest, AFreedSlotIsReusedBeforeNewOnes) {
    ClipStore store;
    // On an empty store there is nothing to remove, and the result says so.
    EXPECT_FALSE(store.RemoveFirst());
    for (const char* n : {"a", "b", "c", "d"}) store.Insert(n, nullptr);
    EXPECT_TRUE(store.RemoveFirst());  // a
    EXPECT_TRUE(store.RemoveFirst());  // b
    // Freed slots are taken last in, first out: removing a then b frees slots 0 and 1, so e goes
    // into 1, f into 0, and g is appended as slot 4.
    store.Insert("e", nullptr);        // b's slot, freed last
    store.Insert("f", nullptr);        // a's slot
    store.Insert("g", nullptr);        // a new slot
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"f", "e", "c", "d", "g"}));
    EXPECT_EQ(store.size(), 5u);
    store.Insert("c", nullptr);  // already there: stays in its slot
    EXPECT_EQ(store.size(), 5u);
    EXPECT_FALSE(store.Contains("a"));
}

TEST_F(SoundManagerTest, AListPlaysBackToBackThenCallsBack) {
    std::vector<double> doneAt;
    AudioSource* first = ToolManager::PlayListAudio(
        {"short", "long", "short"}, 0, [&] { doneAt.push_back(engine::Time::time()); });
    ASSERT_NE(first, nullptr);
    // 240 frames, enough for the 3 s of sound plus a late frame at each change.
    Seconds(4);
    ASSERT_EQ(HeardNames(), (std::vector<std::string>{"short", "long", "short"}));
    ASSERT_EQ(doneAt.size(), 1u);
    // Each starts on the check after the previous ended: one frame late at most.
    EXPECT_NEAR(heard_[1].time - heard_[0].time, 0.5, kFrame * 1.5);
    EXPECT_NEAR(heard_[2].time - heard_[1].time, 2.0, kFrame * 1.5);
    EXPECT_NEAR(doneAt[0] - heard_[2].time, 0.5, kFrame * 1.5);
    // One player served the whole list.
    EXPECT_EQ(sound_->_audioSourceList.size(), 1u);
}

TEST_F(SoundManagerTest, AListFromAnIndexAndStoppingSkipsToTheNextName) {
    int done = 0;
    // Index 1 starts at "long"; the unregistered "x" is passed over and never asked for.
    AudioSource* p = ToolManager::PlayListAudio({"x", "long", "short"}, 1, [&] { ++done; });
    ASSERT_NE(p, nullptr);
    Frames(5);
    sound_->StopAudio(p);
    // Stopping counts as done, so the next check starts "short". The list's own callback waits
    // until that last sound has ended.
    Frames(1);
    EXPECT_EQ(HeardNames(), (std::vector<std::string>{"long", "short"}));
    EXPECT_EQ(done, 0);
    Seconds(1);
    EXPECT_EQ(done, 1);
}

TEST_F(SoundManagerTest, AListWithNothingLeftCallsBackAtOnce) {
    struct Case {
        std::vector<std::string> names;
        int index;
    };
    // An empty list, an index equal to the size and one beyond it.
    for (const Case& c : {Case{{}, 0}, Case{{"short", "long"}, 2}, Case{{"short"}, 5}}) {
        SCOPED_TRACE(c.index);
        int done = 0;
        EXPECT_EQ(ToolManager::PlayListAudio(c.names, c.index, [&] { ++done; }), nullptr);
        // No frame is stepped: with no sound to wait for, the callback runs inside the call,
        // unlike the deferred ones of PlayAudio.
        EXPECT_EQ(done, 1);
        // The callback is optional, here too.
        EXPECT_EQ(ToolManager::PlayListAudio(c.names, c.index, nullptr), nullptr);
    }
    EXPECT_TRUE(heard_.empty());
}

TEST_F(SoundManagerTest, AListWithMissingClipsStillReachesItsEnd) {
    int done = 0;
    ToolManager::PlayListAudio({"gone1", "gone2", "gone3"}, 0, [&] { ++done; });
    // Each missing clip costs one check. The first step finishes "gone1" and starts "gone2", the
    // second moves on to "gone3", and the third ends the list.
    Frames(2);
    EXPECT_EQ(done, 0);
    Frames(1);
    EXPECT_EQ(done, 1);
}

}  // namespace
