// The pitch tracker over aubio's "yinfast" method (YIN with a confidence per hop).
#include "engine/Pitch.h"

#include <aubio/aubio.h>

#include <cmath>
#include <string>

#include "engine/Log.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>

#include <mutex>
#endif

namespace engine {
namespace {

// The library's calls. Natively the library is opened on the first tracker, not at start: it
// brings a media stack of about sixty libraries that would add tens of milliseconds to every
// start of the app, which listens only when the parents switch it on. The browser links it in.
struct AubioCalls {
    decltype(&new_fvec) newVec = nullptr;
    decltype(&del_fvec) delVec = nullptr;
    decltype(&fvec_zeros) zeros = nullptr;
    decltype(&new_aubio_pitch) newPitch = nullptr;
    decltype(&del_aubio_pitch) delPitch = nullptr;
    decltype(&aubio_pitch_set_unit) setUnit = nullptr;
    decltype(&aubio_pitch_set_tolerance) setTolerance = nullptr;
    decltype(&aubio_pitch_set_silence) setSilence = nullptr;
    decltype(&aubio_pitch_do) run = nullptr;
    decltype(&aubio_pitch_get_confidence) confidence = nullptr;
};

#if defined(__EMSCRIPTEN__)
const AubioCalls* Calls() {
    static const AubioCalls calls{&new_fvec,
                                  &del_fvec,
                                  &fvec_zeros,
                                  &new_aubio_pitch,
                                  &del_aubio_pitch,
                                  &aubio_pitch_set_unit,
                                  &aubio_pitch_set_tolerance,
                                  &aubio_pitch_set_silence,
                                  &aubio_pitch_do,
                                  &aubio_pitch_get_confidence};
    return &calls;
}
#else
template <typename F>
bool Find(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

// Null (with one log line) when the library or one of its calls is missing.
const AubioCalls* Calls() {
    static AubioCalls calls;
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen(PP_AUBIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            Log::Info(std::string("pitch tracking unavailable: ") + (why ? why : PP_AUBIO_LIBRARY));
            return;
        }
        ok = Find(lib, "new_fvec", calls.newVec) && Find(lib, "del_fvec", calls.delVec) &&
             Find(lib, "fvec_zeros", calls.zeros) && Find(lib, "new_aubio_pitch", calls.newPitch) &&
             Find(lib, "del_aubio_pitch", calls.delPitch) &&
             Find(lib, "aubio_pitch_set_unit", calls.setUnit) &&
             Find(lib, "aubio_pitch_set_tolerance", calls.setTolerance) &&
             Find(lib, "aubio_pitch_set_silence", calls.setSilence) &&
             Find(lib, "aubio_pitch_do", calls.run) &&
             Find(lib, "aubio_pitch_get_confidence", calls.confidence);
        // The library stays open for the process's life: trackers may come and go.
        if (!ok) Log::Info("pitch tracking unavailable: " PP_AUBIO_LIBRARY " lacks a call");
    });
    return ok ? &calls : nullptr;
}
#endif

}  // namespace

struct PitchTracker::Aubio {
    const AubioCalls* calls = Calls();
    aubio_pitch_t* pitch = nullptr;
    fvec_t* in = nullptr;
    fvec_t* out = nullptr;
    ~Aubio() {
        if (pitch) calls->delPitch(pitch);
        if (in) calls->delVec(in);
        if (out) calls->delVec(out);
    }
};

PitchTracker::PitchTracker(int sampleRate, float minHz, float maxHz)
    : rate_(sampleRate > 0 ? sampleRate : 16000),
      minHz_(minHz),
      maxHz_(maxHz),
      aubio_(std::make_unique<Aubio>()) {
    while (window_ < static_cast<size_t>(rate_) / 50) window_ *= 2;
    hop_ = window_ / 4;
    const AubioCalls* calls = aubio_->calls;
    if (!calls) return;  // no tracker: Feed gives no frames
    auto& pitch_ = aubio_->pitch;
    auto& in_ = aubio_->in;
    aubio_->out = calls->newVec(1);
    pitch_ = calls->newPitch("yinfast", static_cast<uint_t>(window_), static_cast<uint_t>(hop_),
                             static_cast<uint_t>(rate_));
    in_ = calls->newVec(static_cast<uint_t>(hop_));
    if (pitch_) {
        calls->setUnit(pitch_, "Hz");
        calls->setTolerance(pitch_, 0.2f);
        // The level is judged by the caller; the tracker always answers.
        calls->setSilence(pitch_, -120.0f);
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
        aubio_->calls->zeros(in_);
        for (size_t i = 0; i < window_ / hop_; ++i) aubio_->calls->run(pitch_, in_, out_);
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
    aubio_->calls->run(pitch_, in_, out_);
    PitchFrame f;
    // The window ends with this hop; its centre lies half a window back.
    f.time = static_cast<float>(
        (static_cast<double>((hops_ + 1) * hop_) - static_cast<double>(window_) / 2.0) / rate_);
    float hz = out_->data[0];
    f.confidence = aubio_->calls->confidence(pitch_);
    f.hz = (std::isfinite(hz) && hz >= minHz_ && hz <= maxHz_) ? hz : 0.0f;
    double rms = std::sqrt(energy / static_cast<double>(hop_));
    f.levelDb = rms > 1e-6 ? static_cast<float>(20.0 * std::log10(rms)) : -120.0f;
    ++hops_;
    out.push_back(f);
}

}  // namespace engine
