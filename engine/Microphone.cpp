// The microphone's ring, its device and the release of fed samples on the engine clock.
#include "engine/Microphone.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"

namespace engine {
namespace {

// Carries mono samples from a capture device or a fed buffer through a fixed ring to the code that
// calls Read. Push writes the ring, and head_ and tail_ count samples over the whole run, so their
// difference is what is unread and the remainder by kRingSamples is the slot. Fed samples wait in
// fed_ until the engine clock says they are due, and it is Read that moves them into the ring.
std::function<std::unique_ptr<CaptureDevice>()>& Factory() {
    static std::function<std::unique_ptr<CaptureDevice>()> f;
    return f;
}

}  // namespace

Microphone& Microphone::Get() {
    static Microphone mic;
    return mic;
}

void Microphone::SetDeviceFactory(std::function<std::unique_ptr<CaptureDevice>()> factory) {
    Factory() = std::move(factory);
}

bool Microphone::Open(std::string& error) {
    if (open_) return true;
    std::string why = "no capture device";
    if (Factory() && !fedAllowed_) {
        auto device = Factory()();
        if (device && device->Open(
                          kRate, [this](const float* s, size_t n) { Push(s, n); }, why)) {
            device_ = std::move(device);
        }
    }
    if (!device_ && !fedAllowed_) {
        error = why;
        return false;
    }
    open_ = true;
    // head_ is not set back on opening, so delivered() needs this starting point.
    openedAt_ = head_.load();
    Discard();
    return true;
}

void Microphone::Close() {
    if (device_) device_->Close();
    device_.reset();
    open_ = false;
    fed_.clear();
    fedSent_ = 0;
    // Drops what is unread by moving the read count; the ring keeps its old contents.
    tail_.store(head_.load());
}

void Microphone::Reset() {
    Close();
    fedAllowed_ = false;
}

void Microphone::Push(const float* s, size_t n) {
    size_t head = head_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < n; ++i) ring_[(head + i) % kRingSamples] = s[i];
    // Published after the samples with release order, so a reader that sees the new count also
    // sees the samples. Only one thread at a time may push, as head_ is read and stored in
    // separate steps.
    head_.store(head + n, std::memory_order_release);
}

void Microphone::Feed(std::span<const float> samples, int rate) {
    // A new feed replaces the old one, including what had not arrived yet, even when the new input
    // is unusable.
    fed_.clear();
    fedSent_ = 0;
    fedStart_ = Time::time();
    if (rate <= 0 || samples.empty()) return;
    double step = static_cast<double>(rate) / kRate;
    fed_.reserve(static_cast<size_t>(static_cast<double>(samples.size()) / step) + 1);
    // Stops while samples[k + 1] still exists, so a single sample gives nothing; 480 samples at
    // 48000 Hz have step 3 and give 160.
    for (double x = 0; x + 1 < static_cast<double>(samples.size()); x += step) {
        size_t k = static_cast<size_t>(x);
        double f = x - static_cast<double>(k);
        fed_.push_back(static_cast<float>(samples[k] * (1 - f) + samples[k + 1] * f));
    }
}

bool Microphone::feeding() const {
    return fedSent_ < fed_.size();
}

size_t Microphone::Read(std::span<float> out) {
    if (!open_) return 0;
    // Fed samples arrive as the clock passes, as a voice would.
    if (feeding()) {
        // A tenth of a second after Feed 1600 samples are due; a clock behind fedStart_ counts as
        // zero.
        double due = (Time::time() - fedStart_) * kRate;
        size_t until = std::min(fed_.size(), static_cast<size_t>(std::max(0.0, due)));
        if (until > fedSent_) {
            Push(fed_.data() + fedSent_, until - fedSent_);
            fedSent_ = until;
        }
    }
    size_t head = head_.load(std::memory_order_acquire);
    size_t tail = tail_.load(std::memory_order_relaxed);
    // What the ring could not hold is lost from the oldest end.
    if (head - tail > kRingSamples) tail = head - kRingSamples;
    size_t n = std::min(out.size(), head - tail);
    for (size_t i = 0; i < n; ++i) out[i] = ring_[(tail + i) % kRingSamples];
    // Relaxed order is enough, because Push does not look at tail_.
    tail_.store(tail + n, std::memory_order_relaxed);
    return n;
}

void Microphone::Discard() {
    // Fed samples already due were spoken before now, as a voice in the room would have been.
    if (feeding()) {
        double due = (Time::time() - fedStart_) * kRate;
        // Skips the due samples without pushing them; the rest keep their original times.
        fedSent_ =
            std::max(fedSent_, std::min(fed_.size(), static_cast<size_t>(std::max(0.0, due))));
    }
    tail_.store(head_.load(std::memory_order_acquire));
}

}  // namespace engine
