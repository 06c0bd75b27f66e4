// The sound service: background music, one-shot and looping sounds on a growing pool of
// players, a ten-clip cache, and done-callbacks checked every frame.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"

// A small map from sound name to clip kept in slots. A removal frees its slot and the next
// insertion reuses the slot freed last; only when no slot is free does an insertion go to a
// new slot at the end. "First" means first in slot order.
class ClipStore {
  public:
    // The cached clip of a name (which may be an empty result); nullopt when not cached.
    std::optional<engine::AudioClipPtr> Find(const std::string& name) const;
    void Insert(const std::string& name, engine::AudioClipPtr clip);
    // Removes the entry that comes first in slot order, its clip to removed when given; false
    // when there is none.
    bool RemoveFirst(engine::AudioClipPtr* removed = nullptr);
    // Whether the clip itself is cached (under any name).
    bool Holds(const engine::AudioClip* clip) const;
    size_t size() const { return count_; }
    bool Contains(const std::string& name) const { return Find(name).has_value(); }
    // The cached names in slot order.
    std::vector<std::string> Names() const;

  private:
    std::vector<std::optional<std::pair<std::string, engine::AudioClipPtr>>> slots_;
    std::vector<size_t> free_;  // freed slots, the one freed last at the back
    size_t count_ = 0;
};

class SoundManager : public engine::Component {
  public:
    static constexpr size_t kClipCacheSize = 10;
    static constexpr float kBgVolume = 0.3f;
    static constexpr int kClickCount = 5;

    // The single service, set when it starts; reads as null once that service goes away.
    static engine::Ref<SoundManager> Instance;

    // The music player; null until music is first played.
    engine::AudioSource* _bgAudio = nullptr;
    // Every player, in creation order; players are components of this object and are
    // never removed.
    std::vector<engine::AudioSource*> _audioSourceList;
    // Loaded clips by sound name, at most kClipCacheSize.
    ClipStore _clipStoreDic;
    // The pending done-callback of each player.
    std::map<engine::AudioSource*, std::function<void()>> _audioCallDic;

    void Start() override;
    // Runs the done-callbacks of players that have stopped, and frees the decoded sound of
    // clips that have left the cache once no player plays them.
    void Update() override;

    // Music "game/bg<n>".
    void PlayBg(int n);
    // Has background music `n` decoded ahead (when music is on) for a screen about to play it.
    void PrefetchBg(int n);
    // Plays the clip as the music: looping, at kBgVolume, always on the music player.
    void PlayBg(const std::string& name);
    // Plays the clip on a free player and returns the player. A callback runs once, on the
    // first frame check after the player has stopped (at once on the next check when the
    // clip is missing).
    engine::AudioSource* PlayAudio(const std::string& name, bool loop = false,
                                   std::function<void()> callback = nullptr);
    // Click "game/click<n>" with n drawn from 0 to 4.
    void PlayClick();
    void PlayClick(int n);

    void StopAudio(engine::AudioSource* player);
    // Pauses every sound playing now but the music, for a dialog over the screen; the sounds
    // asked for afterwards (the dialog's own) play as usual. ReleaseSounds resumes what the
    // last HoldSounds paused, where it stopped. Holds nest.
    void HoldSounds();
    void ReleaseSounds();
    void StopBg();
    void StopAllAudio();

    // While the app listens to the child the music is paused where it is, so that the
    // microphone hears the child and not the speakers; music asked for meanwhile starts
    // paused. Hushes nest.
    void HushMusic();
    void UnhushMusic();
    bool musicHushed() const { return _hush > 0; }
    // Whether a sound other than the music is playing now, or stopped less than `tail`
    // seconds ago (what a microphone beside the speakers still hears).
    bool EffectsAudible(double tail) const;

    // The parents' sound settings: music on or off, and the volume (0 to 1) of every other
    // sound. Applied at once to what is playing.
    void SetMusicOn(bool on);
    void SetEffectsVolume(float volume);
    bool musicOn() const { return _musicOn; }
    float effectsVolume() const { return _effectsVolume; }

    // The clip of a sound name, through the cache. A clip pushed out of the cache has its
    // decoded sound freed as soon as no player plays it.
    engine::AudioClipPtr GetClip(const std::string& name);

  private:
    bool _musicOn = true;
    float _effectsVolume = 1.0f;
    int _hush = 0;
    double _lastEffectAt = -1e9;  // the last frame a sound other than the music was playing
    std::string _bgName;          // the music asked for last, played when music is turned on again
    // Clips pushed out of the cache whose decoded sound has not been freed yet.
    std::vector<engine::AudioClipPtr> _leaving;
    std::vector<engine::AudioSource*> _due;  // Update's list of players whose sound ended
    std::vector<std::vector<engine::AudioSource*>> _held;  // paused by each HoldSounds
    void FreeLeavingClips();

    // The first player that is free, or a new one. The music player is kept for the music,
    // and a stopped player whose callback has not run yet is not free either.
    engine::AudioSource* FreePlayer();
};
