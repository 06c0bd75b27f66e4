// The listening switch, the microphone's first opening and the attempt's frame-by-frame work.
#include "game/core/Listening.h"

#include "engine/Log.h"
#include "engine/Microphone.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/Wav.h"
#include "game/core/SoundManager.h"

namespace {

bool& Failed() {
    static bool failed = false;
    return failed;
}
struct Asked {
    int letter = 0;
    int tone = 0;
};
Asked& Current() {
    static Asked asked;
    return asked;
}
std::string& Message() {
    static std::string message;
    return message;
}

}  // namespace

bool Listening::SwitchedOn() {
    return engine::PlayerPrefs::GetInt(kSettingKey, 0) == 1;
}

void Listening::SetSwitch(bool on) {
    engine::PlayerPrefs::SetInt(kSettingKey, on ? 1 : 0);
    if (!on) engine::Microphone::Get().Close();
}

bool Listening::Available() {
    if (!SwitchedOn() || Failed()) return false;
    auto& mic = engine::Microphone::Get();
    if (mic.isOpen()) return true;
    std::string error;
    if (mic.Open(error)) return true;
    Fail(error);
    return false;
}

void Listening::Fail(const std::string& why) {
    if (Failed()) return;
    Failed() = true;
    engine::Microphone::Get().Close();
    Message() = "没有找到麦克风，或没有得到使用麦克风的许可：这次不听孩子读。";
    engine::Log::Info("microphone not available (" + why + "): listening is off for this run");
}

const std::string& Listening::ParentMessage() {
    return Message();
}

void Listening::Close() {
    engine::Microphone::Get().Close();
}

void Listening::SetAsked(int letterId, int tone) {
    Current() = {letterId, tone};
}
int Listening::askedLetter() {
    return Current().letter;
}
int Listening::askedTone() {
    return Current().tone;
}

std::vector<float> Listening::ModelCurve(const std::filesystem::path& wav, int tone) {
    engine::WavSamples samples;
    std::string error;
    if (wav.empty() || !engine::ReadWav(wav, samples, error)) return {};
    engine::PitchTracker tracker(samples.sampleRate, ToneJudge::kMinHz, ToneJudge::kMaxHz);
    std::vector<engine::PitchFrame> frames;
    tracker.Feed(samples.mono, frames);
    return ToneJudge::Judge(frames, tone).curve;
}

void Listening::ResetForTests() {
    engine::Microphone::Get().Reset();
    Failed() = false;
    Message().clear();
    Current() = {};
}

// ---- one attempt --------------------------------------------------------------------------

void ListenAttempt::Begin(int tone, float maxSeconds, Done done) {
    tone_ = tone;
    maxSeconds_ = maxSeconds;
    done_ = std::move(done);
    SetListening(true);
    heardVoice_ = false;
    began_ = engine::Time::time();
    lastVoice_ = began_;
    tracker_.Reset();
    frames_.clear();
    // Room for the whole attempt, so that listening allocates nothing frame by frame.
    frames_.reserve(static_cast<size_t>((maxSeconds + 1) * tracker_.framesPerSecond()) + 8);
    verdict_ = {};
    engine::Microphone::Get().Discard();
}

void ListenAttempt::SetListening(bool on) {
    if (on == listening_) return;
    listening_ = on;
    active_ += on ? 1 : -1;
    // The first attempt to listen hushes the music, the last to stop lets it play on.
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound) return;
    if (on && active_ == 1) sound->HushMusic();
    if (!on && active_ == 0) sound->UnhushMusic();
}

void ListenAttempt::Cancel() {
    SetListening(false);
    done_ = nullptr;
}

void ListenAttempt::Update() {
    if (!listening_) return;
    auto& mic = engine::Microphone::Get();
    for (;;) {
        size_t n = mic.Read(buffer_);
        if (n == 0) break;
        // What comes in while the app itself speaks (a tap's click, the letter read again) is
        // the speakers, not the child. A real room rings on a moment after the sound stops;
        // fed input does not.
        const SoundManager* sound = SoundManager::Instance.get();
        if (sound && sound->EffectsAudible(mic.hasDevice() ? kEchoSeconds : 0.0)) {
            if (n < buffer_.size()) break;
            continue;
        }
        size_t before = frames_.size();
        // Past the room reserved, the attempt has gone on long enough.
        if (frames_.size() + n / tracker_.hop() + 1 < frames_.capacity()) {
            tracker_.Feed(std::span<const float>(buffer_.data(), n), frames_);
        }
        for (size_t i = before; i < frames_.size(); ++i) {
            const auto& f = frames_[i];
            if (f.hz > 0 && f.confidence >= 0.5f && f.levelDb >= kVoiceDb) {
                heardVoice_ = true;
                lastVoice_ = engine::Time::time();
            }
        }
        if (n < buffer_.size()) break;
    }
    double now = engine::Time::time();
    if ((heardVoice_ && now - lastVoice_ >= kEndQuietSeconds) || now - began_ >= maxSeconds_) {
        Finish();
    }
}

void ListenAttempt::Finish() {
    SetListening(false);
    // A device that delivered nothing in a whole attempt is not listening (refused in silence).
    auto& mic = engine::Microphone::Get();
    if (mic.hasDevice() && mic.delivered() == 0) Listening::Fail("the microphone gives no sound");
    verdict_ = ToneJudge::Judge(frames_, tone_);
    Outcome outcome = !verdict_.voiced   ? Outcome::Silent
                      : verdict_.matched ? Outcome::Matched
                                         : Outcome::Mismatched;
    Done done = std::move(done_);
    done_ = nullptr;
    if (done) done(outcome, verdict_);
}
