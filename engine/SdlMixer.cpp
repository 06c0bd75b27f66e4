// The SDL backend's sound: clips decoded once per file and played on mixer channels, handles
// that name one play, and decoded sounds freed once no channel plays them.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SdlBackend.h"

namespace engine::sdl {
namespace {

constexpr int kMaxChannels = 256;
constexpr int kChannelBits = 12;  // a play handle keeps the channel in its low bits

// A decoded sound in the device's format. A clip converted to it (another rate) comes back in
// the converter's working buffer, several times the converted size; the room past the sound is
// handed back, which the mixer's own free still releases.
Mix_Chunk* LoadChunk(const std::string& file) {
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (chunk && chunk->allocated && chunk->abuf && chunk->alen > 0) {
        if (void* tight = SDL_realloc(chunk->abuf, chunk->alen)) {
            chunk->abuf = static_cast<Uint8*>(tight);
        }
    }
    return chunk;
}

}  // namespace

void SdlBackend::PrefetchClips(const std::vector<AudioClipPtr>& clips) {
#if !defined(__EMSCRIPTEN__)
    if (!audioUp_) return;
    TakePrefetchedClips(true);  // the last batch
    std::vector<std::string> keys;
    for (const AudioClipPtr& clip : clips) {
        if (!clip || clip->file.empty()) continue;
        std::string key = clip->file.string();
        if (!chunks_.count(key) && std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(std::move(key));
        }
    }
    if (keys.empty()) return;
    ClipPrefetch& p = clipPrefetch_;
    p.done = false;
    p.worker = std::thread([&p, keys = std::move(keys)] {
        for (const std::string& key : keys) {
            // One that fails is decoded again at its play, which reports why.
            if (Mix_Chunk* chunk = LoadChunk(key)) p.ready.emplace_back(key, ChunkPtr(chunk));
        }
        // SDL keeps an error text per thread; one it did not start frees it only when asked.
        SDL_TLSCleanup();
        p.done = true;
    });
#else
    (void)clips;  // no worker in the browser: decoded at the first play
#endif
}

void SdlBackend::TakePrefetchedClips(bool wait) {
    ClipPrefetch& p = clipPrefetch_;
    if (!p.worker.joinable() || (!wait && !p.done)) return;
    p.worker.join();
    for (auto& [key, chunk] : p.ready) chunks_.try_emplace(key, std::move(chunk));
    p.ready.clear();
}

int SdlBackend::PlayClip(const AudioClip& clip, bool loop, float volume) {
    if (!audioUp_ || clip.file.empty()) return -1;
    // The mixer decodes one sound at a time: the worker's, then any other.
    TakePrefetchedClips(true);
    std::string key = clip.file.string();
    auto it = chunks_.find(key);
    if (it == chunks_.end()) {
        it = chunks_.emplace(key, ChunkPtr(LoadChunk(key))).first;
        if (!it->second)
            Log::Info("sound could not be loaded: " + key + " (" + Mix_GetError() + ")");
    }
    Mix_Chunk* chunk = it->second.get();
    if (!chunk) return -1;
    std::erase(released_, key);  // wanted again
    int channel = -1;
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
        if (!Mix_Playing(i)) {
            channel = i;
            break;
        }
    }
    if (channel < 0) {
        int have = static_cast<int>(channels_.size());
        if (have >= kMaxChannels) return -1;
        int now = Mix_AllocateChannels(std::min(kMaxChannels, std::max(16, have * 2)));
        channels_.resize(static_cast<size_t>(now));
        if (now <= have) return -1;
        channel = have;
    }
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return -1;
    // The handle names this play: a stop or volume change for an earlier sound on a reused
    // channel leaves the new one alone.
    int serial = nextSerial_++;
    if (nextSerial_ >= (1 << (30 - kChannelBits))) nextSerial_ = 1;
    channels_[static_cast<size_t>(channel)].serial = serial;
    return serial << kChannelBits | channel;
}

bool SdlBackend::ChunkPlaying(const Mix_Chunk* chunk) const {
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
        if (Mix_Playing(i) && Mix_GetChunk(i) == chunk) return true;
    }
    return false;
}

void SdlBackend::ReleaseClip(const AudioClip& clip) {
    if (clip.file.empty()) return;
    TakePrefetchedClips(false);
    std::string key = clip.file.string();
    auto it = chunks_.find(key);
    if (it == chunks_.end()) return;
    if (!it->second || !ChunkPlaying(it->second.get())) {
        chunks_.erase(it);
    } else if (std::find(released_.begin(), released_.end(), key) == released_.end()) {
        released_.push_back(std::move(key));
    }
}

void SdlBackend::FreeReleasedChunks() {
    std::erase_if(released_, [this](const std::string& key) {
        auto it = chunks_.find(key);
        if (it == chunks_.end()) return true;
        if (it->second && ChunkPlaying(it->second.get())) return false;
        chunks_.erase(it);
        return true;
    });
}

int SdlBackend::ChannelOf(int handle) const {
    if (!audioUp_ || handle < 0) return -1;
    int channel = handle & ((1 << kChannelBits) - 1);
    int serial = handle >> kChannelBits;
    if (channel >= static_cast<int>(channels_.size())) return -1;
    return channels_[static_cast<size_t>(channel)].serial == serial ? channel : -1;
}

void SdlBackend::StopChannel(int handle) {
    int channel = ChannelOf(handle);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channels_[static_cast<size_t>(channel)].serial = 0;
}

void SdlBackend::PauseChannel(int handle, bool pause) {
    int channel = ChannelOf(handle);
    if (channel < 0) return;
    if (pause) {
        Mix_Pause(channel);
    } else {
        Mix_Resume(channel);
    }
}

void SdlBackend::SetChannelVolume(int handle, float volume) {
    int channel = ChannelOf(handle);
    if (channel < 0) return;
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace engine::sdl
