// The sound service: players, the clip cache and the per-frame done-callback check.
#include "game/core/SoundManager.h"

#include <algorithm>

#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Time.h"

// Plays effects and music through a pool of players that grows on demand, with clips kept in a
// bounded cache. PlayAudio takes an idle player from FreePlayer and a clip from GetClip; Update
// later notices that the player has stopped and runs its callback. Clips pushed out of the cache
// wait in _leaving until no player is using them. Music keeps one player of its own, which
// effects, holds and effect volume leave alone.
engine::Ref<SoundManager> SoundManager::Instance;

// ---- ClipStore ----------------------------------------------------------------------------

std::optional<engine::AudioClipPtr> ClipStore::Find(const std::string& name) const {
    for (const auto& slot : slots_) {
        if (slot && slot->first == name) return slot->second;
    }
    // Distinct from a stored null clip: the optional says whether the name is known, so GetClip
    // does not load a known name again.
    return std::nullopt;
}

void ClipStore::Insert(const std::string& name, engine::AudioClipPtr clip) {
    for (auto& slot : slots_) {
        if (slot && slot->first == name) {
            slot->second = std::move(clip);
            return;
        }
    }
    // A freed slot is filled before the list grows, so positions do not follow the order of
    // insertion.
    if (!free_.empty()) {
        size_t i = free_.back();
        free_.pop_back();
        slots_[i].emplace(name, std::move(clip));
    } else {
        slots_.emplace_back(std::in_place, name, std::move(clip));
    }
    ++count_;
}

// Takes the lowest occupied slot, not necessarily the oldest entry: with A, B, C in slots 0 to 2,
// removing A lets D into slot 0, and the next call removes D.
bool ClipStore::RemoveFirst(engine::AudioClipPtr* removed) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i]) continue;
        if (removed) *removed = std::move(slots_[i]->second);
        slots_[i].reset();
        free_.push_back(i);
        --count_;
        return true;
    }
    return false;
}

bool ClipStore::Holds(const engine::AudioClip* clip) const {
    for (const auto& slot : slots_) {
        if (slot && slot->second.get() == clip) return true;
    }
    return false;
}

std::vector<std::string> ClipStore::Names() const {
    std::vector<std::string> out;
    for (const auto& slot : slots_) {
        if (slot) out.push_back(slot->first);
    }
    return out;
}

// ---- SoundManager -------------------------------------------------------------------------

void SoundManager::Start() {
    Instance = this;
}

void SoundManager::Update() {
    // Only players that were due when the check began: a sound started by a callback is
    // looked at on the next frame's check, like any other. The list keeps its room between
    // frames.
    std::vector<engine::AudioSource*> due = std::move(_due);
    due.clear();
    for (engine::AudioSource* player : _audioSourceList) {
        if (!player->isPlaying() && _audioCallDic.count(player)) due.push_back(player);
    }
    for (engine::AudioSource* player : due) {
        auto it = _audioCallDic.find(player);
        // Checked again because an earlier callback in this loop may have changed the player or
        // its entry.
        if (it == _audioCallDic.end() || player->isPlaying()) continue;
        std::function<void()> callback = std::move(it->second);
        // Erased before the call, so that the callback can start a sound on this same player and
        // register a new callback without losing it.
        _audioCallDic.erase(it);
        if (callback) callback();
    }
    _due = std::move(due);
    if (!_leaving.empty()) FreeLeavingClips();
    for (engine::AudioSource* player : _audioSourceList) {
        if (player != _bgAudio && player->isPlaying() && !player->paused()) {
            _lastEffectAt = engine::Time::time();
            break;
        }
    }
}

void SoundManager::HushMusic() {
    // Hushes are counted: only the first pauses the music, and UnhushMusic resumes it when the
    // last one ends.
    if (_hush++ == 0 && _bgAudio && _bgAudio->isPlaying()) _bgAudio->Pause();
}

void SoundManager::UnhushMusic() {
    if (_hush == 0) return;
    if (--_hush == 0 && _bgAudio && _bgAudio->paused()) _bgAudio->Resume();
}

// True while an effect plays and for tail seconds after Update last saw one: with 0.2 and a last
// sighting at 10.0, until 10.2. A tail of 0 reports only what is playing now.
bool SoundManager::EffectsAudible(double tail) const {
    for (engine::AudioSource* player : _audioSourceList) {
        if (player != _bgAudio && player->isPlaying() && !player->paused()) return true;
    }
    return engine::Time::time() - _lastEffectAt < tail;
}

void SoundManager::FreeLeavingClips() {
    std::erase_if(_leaving, [this](const engine::AudioClipPtr& clip) {
        if (_clipStoreDic.Holds(clip.get())) return true;  // back in the cache
        // A clip still being played stays on the list and is tried again on the next Update.
        for (engine::AudioSource* player : _audioSourceList) {
            if (player->clip == clip && player->isPlaying()) return false;
        }
        if (engine::Backend* b = engine::Engine::backend()) b->ReleaseClip(*clip);
        return true;
    });
}

engine::AudioSource* SoundManager::FreePlayer() {
    for (engine::AudioSource* player : _audioSourceList) {
        // A stopped player whose callback has not run yet is not free: reusing it would delay that
        // callback or overwrite it.
        if (player == _bgAudio || player->isPlaying() || _audioCallDic.count(player)) continue;
        return player;
    }
    auto* player = gameObject()->AddComponent<engine::AudioSource>();
    _audioSourceList.push_back(player);
    return player;
}

void SoundManager::PlayBg(int n) {
    PlayBg("game/bg" + std::to_string(n));
}

void SoundManager::PrefetchBg(int n) {
    if (!_musicOn) return;
    if (engine::Backend* backend = engine::Engine::backend()) {
        backend->PrefetchClips({GetClip("game/bg" + std::to_string(n))});
    }
}

void SoundManager::PlayBg(const std::string& name) {
    // Remembered even with music off, so that SetMusicOn can start the track later.
    _bgName = name;
    if (!_musicOn) return;
    // Taken from the pool once and kept; from then on FreePlayer passes over it.
    if (!_bgAudio) _bgAudio = FreePlayer();
    _bgAudio->clip = GetClip(name);
    _bgAudio->loop = true;
    _bgAudio->SetVolume(kBgVolume);
    _bgAudio->Play();
    // A track started during a hush waits paused until UnhushMusic resumes it.
    if (_hush > 0) _bgAudio->Pause();
}

engine::AudioSource* SoundManager::PlayAudio(const std::string& name, bool loop,
                                             std::function<void()> callback) {
    engine::AudioSource* player = FreePlayer();
    if (callback) _audioCallDic[player] = std::move(callback);
    player->clip = GetClip(name);
    player->loop = loop;
    player->SetVolume(_effectsVolume);
    player->Play();
    return player;
}

void SoundManager::PlayClick() {
    PlayClick(engine::Random::Range(0, kClickCount));
}

void SoundManager::PlayClick(int n) {
    PlayAudio("game/click" + std::to_string(n), false, nullptr);
}

void SoundManager::HoldSounds() {
    std::vector<engine::AudioSource*> paused;
    for (engine::AudioSource* player : _audioSourceList) {
        // Sounds already paused are left out, so releasing an inner hold does not resume what an
        // outer one paused.
        if (player == _bgAudio || !player->isPlaying() || player->paused()) continue;
        player->Pause();
        paused.push_back(player);
    }
    // Pushed even when empty, so that each ReleaseSounds undoes exactly its own hold.
    _held.push_back(std::move(paused));
}

void SoundManager::ReleaseSounds() {
    if (_held.empty()) return;
    for (engine::AudioSource* player : _held.back()) player->Resume();
    _held.pop_back();
}

void SoundManager::StopAudio(engine::AudioSource* player) {
    // The callback stays registered, so Update runs it after a stop just as after a natural end.
    if (player) player->Stop();
}

void SoundManager::StopBg() {
    if (_bgAudio) _bgAudio->Stop();
}

void SoundManager::SetMusicOn(bool on) {
    if (on == _musicOn) return;
    _musicOn = on;
    if (!on) {
        StopBg();
    } else if (!_bgName.empty()) {
        PlayBg(_bgName);
    }
}

void SoundManager::SetEffectsVolume(float volume) {
    _effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    for (engine::AudioSource* player : _audioSourceList) {
        if (player != _bgAudio) player->SetVolume(_effectsVolume);
    }
}

void SoundManager::StopAllAudio() {
    for (engine::AudioSource* player : _audioSourceList) player->Stop();
}

engine::AudioClipPtr SoundManager::GetClip(const std::string& name) {
    if (auto cached = _clipStoreDic.Find(name)) return *cached;
    if (_clipStoreDic.size() >= kClipCacheSize) {
        engine::AudioClipPtr removed;
        _clipStoreDic.RemoveFirst(&removed);
        // The evicted clip may still be playing, so it is only queued here; FreeLeavingClips
        // releases it later, or drops it from the queue if it is back in the cache.
        if (removed) _leaving.push_back(std::move(removed));
    }
    engine::AudioClipPtr clip = engine::Resources::LoadClip("audio/" + name);
    _clipStoreDic.Insert(name, clip);
    return clip;
}
