// Audio players on the engine clock; the backend plays the sound itself.
#include "engine/Audio.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine {

// Plays a clip on a backend channel while keeping its own time from the engine clock, so isPlaying
// also works when the channel is -1. Play stops the previous sound first, so one player holds at
// most one channel.
void AudioSource::Play() {
    Stop();
    if (!clip) return;
    playing_ = true;
    startTime_ = Time::time();
    Log::Trace("sound", clip->name);
    if (Backend* b = Engine::backend()) channel_ = b->PlayClip(*clip, loop, volume);
}

void AudioSource::Stop() {
    if (channel_ >= 0) {
        if (Backend* b = Engine::backend()) b->StopChannel(channel_);
        channel_ = -1;
    }
    playing_ = false;
    paused_ = false;
}

void AudioSource::Pause() {
    if (paused_ || !isPlaying()) return;
    paused_ = true;
    // Started at 10 and paused at 13, this keeps 3; a resume at 20 moves the start to 17, so the
    // pause does not count as played time.
    pausedAt_ = Time::time() - startTime_;
    if (channel_ >= 0) {
        if (Backend* b = Engine::backend()) b->PauseChannel(channel_, true);
    }
}

void AudioSource::Resume() {
    if (!paused_) return;
    paused_ = false;
    startTime_ = Time::time() - pausedAt_;
    if (channel_ >= 0) {
        if (Backend* b = Engine::backend()) b->PauseChannel(channel_, false);
    }
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    if (loop || paused_) return true;
    // The small margin lets a clip count as ended despite rounding in the clock's sums.
    return Time::time() - startTime_ < clip->length - 1e-6;
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (channel_ >= 0) {
        if (Backend* b = Engine::backend()) b->SetChannelVolume(channel_, v);
    }
}

}  // namespace engine
