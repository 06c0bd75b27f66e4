// Listening to the child read: the parents' switch, the microphone opened on first need (a
// missing or refused one turns listening off for the run), and one attempt at a time, judged
// by the shape of its tone. The voice lives only in memory for the attempt.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Pitch.h"
#include "game/core/ToneJudge.h"

// The play-script verbs say and say-asked.
void RegisterListenVerbs();

class Listening {
  public:
    // The parents' switch: 0 off (the default), 1 on.
    static constexpr const char* kSettingKey = "parents.listen";
    // Waiting for the child's attempt lasts at most this long.
    static constexpr float kAttemptSeconds = 4.0f;

    static bool SwitchedOn();
    static void SetSwitch(bool on);

    // Whether listening works in this run: switched on and the microphone open. With the
    // switch on, the first call opens the microphone; when that fails, listening is off until
    // the app starts again, with one log line and a message for the parents.
    static bool Available();
    // What the parents are told when the microphone could not be opened; empty otherwise.
    static const std::string& ParentMessage();
    static void Close();
    // Turns listening off for the run: the microphone was opened but gave nothing.
    static void Fail(const std::string& why);
    // The contour of a model clip (a WAV file) as ToneJudge reads it, for drawing beside the
    // child's; empty when the file cannot be read.
    static std::vector<float> ModelCurve(const std::filesystem::path& wav, int tone);

    // What is being asked now, for scripted play that answers with the app's own clip: the
    // letter's id and its tone (0 the plain reading); id 0 when nothing is asked.
    static void SetAsked(int letterId, int tone);
    static int askedLetter();
    static int askedTone();
    static void ResetForTests();
};

// One attempt: listens until the child has spoken and stopped, or until the attempt's time is
// up, then calls back once. Put it on the screen's object; it stops with it.
class ListenAttempt : public engine::Component {
  public:
    enum class Outcome { Matched, Mismatched, Silent };
    using Done = std::function<void(Outcome, const ToneVerdict&)>;

    // Voice is a hop at least this loud with a pitch the tracker is sure of.
    static constexpr float kVoiceDb = -50.0f;
    // The attempt ends after this much quiet following the voice.
    static constexpr float kEndQuietSeconds = 0.35f;
    // Input is not heard while the app plays a sound, nor for this long after it stops.
    static constexpr double kEchoSeconds = 0.2;

    // Starts listening for `tone` (as ToneJudge::Judge takes it). A running attempt is
    // dropped without its callback.
    // Whether any attempt is listening now.
    static bool AnyListening() { return active_ > 0; }
    void Begin(int tone, float maxSeconds, Done done);
    void Cancel();
    bool listening() const { return listening_; }

    void Update() override;
    void OnDisable() override { Cancel(); }
    void OnDestroy() override { Cancel(); }

    // The last attempt's contour (semitones about its mean), for drawing.
    const ToneVerdict& lastVerdict() const { return verdict_; }
    size_t framesCapacityForTests() const { return frames_.capacity(); }

  private:
    void Finish();
    void SetListening(bool on);
    static inline int active_ = 0;

    engine::PitchTracker tracker_{16000, ToneJudge::kMinHz, ToneJudge::kMaxHz};
    std::vector<engine::PitchFrame> frames_;
    std::array<float, 2048> buffer_{};
    bool listening_ = false;
    bool heardVoice_ = false;
    int tone_ = 0;
    double began_ = 0;
    double lastVoice_ = 0;
    float maxSeconds_ = 0;
    Done done_;
    ToneVerdict verdict_;
};
