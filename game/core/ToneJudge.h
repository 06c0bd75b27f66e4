// Judging a spoken attempt by the shape of its pitch: the voiced part found by level and the
// tracker's confidence, its contour in semitones about its own mean (so a high or a low voice
// does not matter), and kind rules for the four tones over the middle 80 % of the voicing.
#pragma once

#include <span>
#include <vector>

#include "engine/Pitch.h"

struct ToneVerdict {
    bool voiced = false;   // a voiced part long enough to judge was found
    bool matched = false;  // the shape fits the asked tone (for an initial: voiced)
    int heard = 0;         // the tone whose shape the contour fits best, 1 to 4; 0 when unvoiced
    // The judged contour, semitones about its mean, resampled to kCurvePoints points.
    std::vector<float> curve;
};

class ToneJudge {
  public:
    static constexpr int kCurvePoints = 32;
    // Children's voices, with room for a low-voiced child or an adult helping.
    static constexpr float kMinHz = 120.0f;
    static constexpr float kMaxHz = 900.0f;
    // The voiced part must be at least this long to be judged.
    static constexpr float kMinVoicedSeconds = 0.08f;

    // Judges an attempt's frames against `tone`: 1 to 4 a tone, 0 the plain reading (said in
    // the first tone), -1 an initial, which only needs voice.
    static ToneVerdict Judge(std::span<const engine::PitchFrame> frames, int tone);

    // Whether a contour (semitones, in time order) has the shape of tone 1 to 4.
    static bool Fits(std::span<const float> contour, int tone);

    // The voiced contour of the frames, semitones about the mean, middle 80 % only; empty when
    // there is too little voice. `scratch` keeps its room between calls.
    static void Contour(std::span<const engine::PitchFrame> frames, std::vector<float>& out);
};
