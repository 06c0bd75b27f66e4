// Pitch of a voice over time: a YIN-family tracker (aubio) run hop by hop over mono samples,
// each hop giving its frequency, the tracker's confidence and the hop's level.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace engine {

struct PitchFrame {
    float time = 0;        // seconds from the first sample fed since the last reset
    float hz = 0;          // 0 when no pitch was found in the allowed range
    float confidence = 0;  // 0 to 1
    float levelDb = -120;  // the hop's RMS level, dB below full scale
};

class PitchTracker {
  public:
    // The analysis window is the power of two of samples nearest above 20 ms (short enough to
    // follow a falling fourth tone), the hop a quarter of it. Frequencies outside
    // [minHz, maxHz] are reported as no pitch.
    PitchTracker(int sampleRate, float minHz, float maxHz);
    ~PitchTracker();
    PitchTracker(const PitchTracker&) = delete;
    PitchTracker& operator=(const PitchTracker&) = delete;

    // Feeds samples; appends a frame to `out` for every complete hop. Nothing is allocated
    // here when `out` has the room.
    void Feed(std::span<const float> samples, std::vector<PitchFrame>& out);
    void Reset();

    int sampleRate() const { return rate_; }
    // Frames a second, for sizing the caller's frame list.
    float framesPerSecond() const { return static_cast<float>(rate_) / static_cast<float>(hop_); }
    size_t hop() const { return hop_; }

  private:
    void RunHop(std::vector<PitchFrame>& out);

    int rate_;
    size_t window_ = 512;
    size_t hop_ = 128;
    float minHz_, maxHz_;
    struct Aubio;  // the library's objects
    std::unique_ptr<Aubio> aubio_;
    size_t fill_ = 0;
    size_t hops_ = 0;
};

}  // namespace engine
