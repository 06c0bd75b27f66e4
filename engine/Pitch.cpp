// The pitch tracker over aubio's "yinfast" method (YIN with a confidence per hop).
#include "engine/Pitch.h"

#include <aubio/aubio.h>

#include <cmath>

namespace engine {

struct PitchTracker::Aubio {
    aubio_pitch_t* pitch = nullptr;
    fvec_t* in = nullptr;
    fvec_t* out = nullptr;
    ~Aubio() {
        if (pitch) del_aubio_pitch(pitch);
        if (in) del_fvec(in);
        if (out) del_fvec(out);
    }
};

PitchTracker::PitchTracker(int sampleRate, float minHz, float maxHz)
    : rate_(sampleRate > 0 ? sampleRate : 16000),
      minHz_(minHz),
      maxHz_(maxHz),
      aubio_(std::make_unique<Aubio>()) {
    while (window_ < static_cast<size_t>(rate_) / 50) window_ *= 2;
    hop_ = window_ / 4;
    auto& pitch_ = aubio_->pitch;
    auto& in_ = aubio_->in;
    aubio_->out = new_fvec(1);
    pitch_ = new_aubio_pitch("yinfast", static_cast<uint_t>(window_), static_cast<uint_t>(hop_),
                             static_cast<uint_t>(rate_));
    in_ = new_fvec(static_cast<uint_t>(hop_));
    if (pitch_) {
        aubio_pitch_set_unit(pitch_, "Hz");
        aubio_pitch_set_tolerance(pitch_, 0.2f);
        // The level is judged by the caller; the tracker always answers.
        aubio_pitch_set_silence(pitch_, -120.0f);
    }
}

PitchTracker::~PitchTracker() = default;

void PitchTracker::Reset() {
    fill_ = 0;
    hops_ = 0;
    auto* pitch_ = aubio_->pitch;
    auto* in_ = aubio_->in;
    auto* out_ = aubio_->out;
    if (pitch_) {
        // aubio keeps the last window; a fresh attempt starts from silence.
        fvec_zeros(in_);
        for (size_t i = 0; i < window_ / hop_; ++i) aubio_pitch_do(pitch_, in_, out_);
    }
}

void PitchTracker::Feed(std::span<const float> samples, std::vector<PitchFrame>& out) {
    auto* in_ = aubio_->in;
    if (!aubio_->pitch || !in_) return;
    for (float s : samples) {
        in_->data[fill_++] = s;
        if (fill_ == hop_) {
            RunHop(out);
            fill_ = 0;
        }
    }
}

void PitchTracker::RunHop(std::vector<PitchFrame>& out) {
    auto* pitch_ = aubio_->pitch;
    auto* in_ = aubio_->in;
    auto* out_ = aubio_->out;
    double energy = 0;
    for (size_t i = 0; i < hop_; ++i) energy += static_cast<double>(in_->data[i]) * in_->data[i];
    aubio_pitch_do(pitch_, in_, out_);
    PitchFrame f;
    // The window ends with this hop; its centre lies half a window back.
    f.time = static_cast<float>(
        (static_cast<double>((hops_ + 1) * hop_) - static_cast<double>(window_) / 2.0) / rate_);
    float hz = out_->data[0];
    f.confidence = aubio_pitch_get_confidence(pitch_);
    f.hz = (std::isfinite(hz) && hz >= minHz_ && hz <= maxHz_) ? hz : 0.0f;
    double rms = std::sqrt(energy / static_cast<double>(hop_));
    f.levelDb = rms > 1e-6 ? static_cast<float>(20.0 * std::log10(rms)) : -120.0f;
    ++hops_;
    out.push_back(f);
}

}  // namespace engine
