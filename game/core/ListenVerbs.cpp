// Play-script verbs that speak to the app: a WAV file, or the app's own clip of what is being
// asked, fed to the microphone as if the child said it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Microphone.h"
#include "engine/PlayScript.h"
#include "engine/Time.h"
#include "engine/Wav.h"
#include "game/core/Listening.h"
#include "game/core/SoundManager.h"

namespace {

using engine::PlayScript;
using engine::ScriptLine;

// How long a speaking verb waits for the app to listen.
constexpr double kWaitSeconds = 30;
// The app's clips are in a grown woman's register; a child speaks higher.
constexpr float kChildShift = 4.0f;

std::vector<float> Raised(const std::vector<float>& in, float semitones) {
    double r = std::pow(2.0, semitones / 12.0);
    std::vector<float> out;
    out.reserve(static_cast<size_t>(static_cast<double>(in.size()) / r) + 1);
    for (double x = 0; x + 1 < static_cast<double>(in.size()); x += r) {
        size_t k = static_cast<size_t>(x);
        double f = x - static_cast<double>(k);
        out.push_back(static_cast<float>(in[k] * (1 - f) + in[k + 1] * f));
    }
    return out;
}

// Waits for a listening attempt, feeds the samples the first time, and is done when all of
// them have arrived.
struct Speaking {
    bool fed = false;
};

bool SpeakStep(PlayScript::Context& c, Speaking& state, const std::vector<float>& samples,
               int rate) {
    auto& mic = engine::Microphone::Get();
    if (!state.fed) {
        if (!ListenAttempt::AnyListening()) {
            if (engine::Time::time() - c.startTime > kWaitSeconds)
                c.error = c.line.verb + ": the app did not listen within 30 s";
            return false;
        }
        mic.Feed(samples, rate);
        state.fed = true;
        return false;
    }
    return !mic.feeding();
}

}  // namespace

void RegisterListenVerbs() {
    PlayScript::RegisterVerb("say", {1, 1, nullptr, [](PlayScript::Context& c) {
                                         static Speaking state;
                                         static engine::WavSamples wav;
                                         if (c.frame == 0) {
                                             state = {};
                                             std::string error;
                                             if (!engine::ReadWav(c.line.args[0], wav, error)) {
                                                 c.error = "say: " + error;
                                                 return false;
                                             }
                                         }
                                         return SpeakStep(c, state, wav.mono, wav.sampleRate);
                                     }});
    PlayScript::RegisterVerb(
        "say-asked",
        {0, 1,
         [](const ScriptLine& l) {
             int t = 0;
             if (!l.args.empty() && l.args[0] != "other" &&
                 (!PlayScript::ParseInt(l.args[0], t) || t < 0 || t > 4))
                 return "say-asked takes a tone 0 to 4 or other, not '" + l.args[0] + "'";
             return std::string();
         },
         [](PlayScript::Context& c) {
             static Speaking state;
             static std::vector<float> samples;
             static int rate = 0;
             if (c.frame == 0) {
                 state = {};
                 samples.clear();
             }
             if (samples.empty()) {
                 // What is asked is known once the app listens.
                 if (!ListenAttempt::AnyListening() || Listening::askedLetter() == 0) {
                     if (engine::Time::time() - c.startTime > kWaitSeconds)
                         c.error = "say-asked: the app did not listen within 30 s";
                     return false;
                 }
                 int tone = Listening::askedTone();
                 if (!c.line.args.empty() && c.line.args[0] == "other") {
                     // The next tone round the four (the plain reading is the first tone).
                     tone = std::max(tone, 1) % 4 + 1;
                 } else if (!c.line.args.empty()) {
                     PlayScript::ParseInt(c.line.args[0], tone);
                 }
                 std::string name =
                     std::to_string(Listening::askedLetter()) + "-" + std::to_string(tone);
                 SoundManager* sound = SoundManager::Instance.get();
                 engine::AudioClipPtr clip = sound ? sound->GetClip(name) : nullptr;
                 engine::WavSamples wav;
                 std::string error;
                 if (!clip || !engine::ReadWav(clip->file, wav, error)) {
                     c.error = "say-asked: no clip " + name;
                     return false;
                 }
                 samples = Raised(wav.mono, kChildShift);
                 rate = wav.sampleRate;
             }
             return SpeakStep(c, state, samples, rate);
         }});
}
