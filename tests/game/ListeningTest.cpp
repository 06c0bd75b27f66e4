// The microphone's ring and fed input, one listening attempt on fed speech, and the app's
// lesson when listening is off or no microphone can be opened.
#include <gtest/gtest.h>

#include <cmath>

#include "AppRun.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Microphone.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "game/core/Listening.h"
#include "game/core/SoundManager.h"

namespace {

using engine::Microphone;

// A voiced tone gliding from `fromHz` to `toHz`, with silence around it, at the mic's rate.
std::vector<float> Glide(float fromHz, float toHz, float seconds) {
    const int rate = Microphone::kRate;
    std::vector<float> s(rate / 5, 0.0f);
    double phase = 0;
    int n = static_cast<int>(seconds * rate);
    for (int i = 0; i < n; ++i) {
        double hz = fromHz + (toHz - fromHz) * i / n;
        phase += 2 * M_PI * hz / rate;
        s.push_back(static_cast<float>(0.3 * std::sin(phase) + 0.1 * std::sin(2 * phase)));
    }
    s.resize(s.size() + rate / 2, 0.0f);
    return s;
}

class ListeningTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Engine::Init(nullptr);
        Listening::ResetForTests();
    }
    void TearDown() override {
        Listening::ResetForTests();
        engine::Engine::Shutdown();
    }
};

}  // namespace

// Fed samples arrive as the clock passes, nothing arrives while closed, and a full ring keeps
// the newest samples.
TEST_F(ListeningTest, FedSamplesArriveOnTheClockAndTheRingKeepsTheNewest) {
    auto& mic = Microphone::Get();
    std::string error;
    EXPECT_FALSE(mic.Open(error)) << "headless has no device";
    EXPECT_FALSE(error.empty());
    mic.AllowFedInput(true);
    ASSERT_TRUE(mic.Open(error));

    std::vector<float> one(Microphone::kRate, 0.5f);
    mic.Feed(one, Microphone::kRate);
    std::vector<float> out(Microphone::kRate * 2);
    EXPECT_EQ(mic.Read(out), 0u) << "nothing before the clock moves";
    engine::Engine::Step(0.25f);
    EXPECT_NEAR(static_cast<double>(mic.Read(out)), Microphone::kRate / 4.0, 2);
    engine::Engine::Step(1.0f);
    EXPECT_NEAR(static_cast<double>(mic.Read(out)), Microphone::kRate * 3 / 4.0, 2);
    EXPECT_FALSE(mic.feeding());

    // Ten seconds at once overflow the eight-second ring: the last eight are kept.
    std::vector<float> ten(static_cast<size_t>(Microphone::kRate) * 10);
    for (size_t i = 0; i < ten.size(); ++i) ten[i] = static_cast<float>(i);
    mic.Feed(ten, Microphone::kRate);
    engine::Engine::Step(11.0f);
    std::vector<float> all(Microphone::kRingSamples + 100);
    size_t n = mic.Read(all);
    ASSERT_EQ(n, Microphone::kRingSamples);
    EXPECT_FLOAT_EQ(all[n - 1], static_cast<float>(ten.size() - 2));

    mic.Close();
    mic.Feed(one, Microphone::kRate);
    engine::Engine::Step(2.0f);
    EXPECT_EQ(mic.Read(out), 0u);
}

// One attempt over fed speech: a rise asked as tone 2 matches, asked as tone 4 it does not,
// and nothing said ends the attempt as silence when its time is up. Listening frame by frame
// grows no list.
TEST_F(ListeningTest, AnAttemptJudgesWhatWasSaidOrReportsSilence) {
    engine::PlayerPrefs::SetInt(Listening::kSettingKey, 1);
    Microphone::Get().AllowFedInput(true);
    ASSERT_TRUE(Listening::Available());
    auto* host = engine::GameObject::Create("Host");
    auto* attempt = host->AddComponent<ListenAttempt>();

    struct Case {
        const char* what;
        bool speak;
        int tone;
        ListenAttempt::Outcome outcome;
    } cases[] = {
        {"a rise asked as tone 2", true, 2, ListenAttempt::Outcome::Matched},
        {"a rise asked as tone 4", true, 4, ListenAttempt::Outcome::Mismatched},
        {"nothing said", false, 1, ListenAttempt::Outcome::Silent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ListenAttempt::Outcome> got;
        double began = engine::Time::time();
        attempt->Begin(c.tone, Listening::kAttemptSeconds,
                       [&](ListenAttempt::Outcome o, const ToneVerdict&) { got = o; });
        EXPECT_TRUE(ListenAttempt::AnyListening());
        if (c.speak) Microphone::Get().Feed(Glide(220, 330, 0.5f), Microphone::kRate);
        engine::Engine::Step(1.0f / 60);
        size_t room = 0;
        while (!got && engine::Time::time() - began < 6) {
            engine::Engine::Step(1.0f / 60);
            if (room == 0) room = attempt->framesCapacityForTests();
            EXPECT_EQ(attempt->framesCapacityForTests(), room);
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.outcome);
        EXPECT_FALSE(ListenAttempt::AnyListening());
        double took = engine::Time::time() - began;
        if (c.speak) {
            EXPECT_LT(took, 2.0) << "the attempt ends soon after the voice stops";
        } else {
            EXPECT_NEAR(took, Listening::kAttemptSeconds, 0.05);
        }
    }
}

namespace {
class ListenAppTest : public game_test::AppRunTest<> {};
}  // namespace

// With the switch off nothing listens; with it on but no microphone (a headless run that does
// not speak), listening goes off for the run with one log line, and the lesson reads on with
// its pauses either way.
TEST_F(ListenAppTest, WithoutTheSwitchOrAMicrophoneTheLessonReadsOnAsBefore) {
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        std::filesystem::remove_all(DataDir());
        std::filesystem::create_directories(DataDir());
        Store([&] { engine::PlayerPrefs::SetInt(Listening::kSettingKey, on); });
        ASSERT_EQ(RunApp("listen_no_mic.play"), 0) << output_;
        size_t lines = 0;
        for (size_t at = output_.find("microphone"); at != std::string::npos;
             at = output_.find("microphone", at + 1))
            ++lines;
        EXPECT_EQ(lines, on ? 1u : 0u) << output_;
        if (on) {
            EXPECT_NE(output_.find("listening is off for this run"), std::string::npos);
        }
    }
}

namespace {
// A device that opens or is refused, and that delivers nothing (as a browser whose permission
// was refused behind the page).
class MuteDevice : public engine::CaptureDevice {
  public:
    explicit MuteDevice(bool opens) : opens_(opens) {}
    bool Open(int, std::function<void(const float*, size_t)>, std::string& error) override {
        if (!opens_) error = "refused";
        return opens_;
    }
    void Close() override {}

  private:
    bool opens_;
};
}  // namespace

// A refused microphone, or one that opens and gives nothing in a whole attempt, turns
// listening off for the run with one log line and a message for the parents.
TEST_F(ListeningTest, ARefusedOrMuteMicrophoneTurnsListeningOffForTheRun) {
    engine::PlayerPrefs::SetInt(Listening::kSettingKey, 1);
    for (bool opens : {false, true}) {
        SCOPED_TRACE(opens ? "mute" : "refused");
        Listening::ResetForTests();
        Microphone::SetDeviceFactory([opens] { return std::make_unique<MuteDevice>(opens); });
        std::vector<std::string> lines;
        engine::Log::CaptureOnThisThread(&lines);
        EXPECT_EQ(Listening::Available(), opens);
        if (opens) {
            auto* attempt = engine::GameObject::Create("Host")->AddComponent<ListenAttempt>();
            bool done = false;
            attempt->Begin(1, Listening::kAttemptSeconds,
                           [&](ListenAttempt::Outcome, const ToneVerdict&) { done = true; });
            for (int i = 0; i < 300 && !done; ++i) engine::Engine::Step(1.0f / 60);
            EXPECT_TRUE(done);
        }
        EXPECT_FALSE(Listening::Available());
        EXPECT_FALSE(Listening::Available());
        EXPECT_FALSE(Listening::ParentMessage().empty());
        engine::Log::CaptureOnThisThread(nullptr);
        size_t n = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("listening is off for this run") != std::string::npos;
        });
        EXPECT_EQ(n, 1u);
    }
    Microphone::SetDeviceFactory(nullptr);
}

// The app never listens to itself: while an attempt listens the music is paused where it is
// (and music asked for meanwhile starts paused), and neither a voice that comes in while the
// app plays a sound of its own nor one from before the attempt began is heard. The music plays on
// once the attempt ends.
TEST_F(ListeningTest, WhileListeningTheMusicIsHushedAndTheAppsOwnSoundsAreNotHeard) {
    engine::Resources::RegisterClip("game/bg1", 30.0f);
    engine::Resources::RegisterClip("prompt", 2.0f);
    engine::PlayerPrefs::SetInt(Listening::kSettingKey, 1);
    Microphone::Get().AllowFedInput(true);
    ASSERT_TRUE(Listening::Available());
    auto* sound = engine::GameObject::Create("Managers")->AddComponent<SoundManager>();
    engine::Engine::Step(1.0f / 60);
    sound->PlayBg(1);
    auto* attempt = engine::GameObject::Create("Host")->AddComponent<ListenAttempt>();

    for (bool appSpeaks : {false, true}) {
        SCOPED_TRACE(appSpeaks ? "a voice over the app's own sound" : "a voice alone");
        std::optional<ListenAttempt::Outcome> got;
        attempt->Begin(2, Listening::kAttemptSeconds,
                       [&](ListenAttempt::Outcome o, const ToneVerdict&) { got = o; });
        EXPECT_TRUE(sound->_bgAudio->paused());
        if (appSpeaks) sound->PlayAudio("prompt");
        Microphone::Get().Feed(Glide(220, 330, 0.5f), Microphone::kRate);
        for (int i = 0; i < 400 && !got; ++i) engine::Engine::Step(1.0f / 60);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got,
                  appSpeaks ? ListenAttempt::Outcome::Silent : ListenAttempt::Outcome::Matched);
        EXPECT_FALSE(sound->_bgAudio->paused()) << "the music plays on after the attempt";
        EXPECT_TRUE(sound->_bgAudio->isPlaying());
    }

    // What came in before the attempt began (the model read over the speakers) is not heard.
    {
        std::optional<ListenAttempt::Outcome> got;
        Microphone::Get().Feed(Glide(220, 330, 0.5f), Microphone::kRate);
        for (int i = 0; i < 90; ++i) engine::Engine::Step(1.0f / 60);
        attempt->Begin(2, Listening::kAttemptSeconds,
                       [&](ListenAttempt::Outcome o, const ToneVerdict&) { got = o; });
        for (int i = 0; i < 400 && !got; ++i) engine::Engine::Step(1.0f / 60);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, ListenAttempt::Outcome::Silent);
    }

    // Music started while listening starts paused; a cancelled attempt lets it play.
    attempt->Begin(1, Listening::kAttemptSeconds, nullptr);
    sound->StopBg();
    sound->PlayBg(1);
    EXPECT_TRUE(sound->_bgAudio->paused());
    attempt->Cancel();
    EXPECT_FALSE(sound->_bgAudio->paused());
}
