// Audio players: a clip, a looping flag, a volume, play, stop and whether it is playing. A
// clip plays for its real length on the engine clock; the backend makes it heard.
#pragma once

#include "engine/GameObject.h"
#include "engine/Resources.h"

namespace engine {

class AudioSource : public Component {
  public:
    AudioClipPtr clip;
    bool loop = false;
    float volume = 1.0f;

    void Play();
    void Stop();
    // A paused player keeps its place (and counts as playing) until it resumes.
    void Pause();
    void Resume();
    bool paused() const { return paused_; }
    bool isPlaying() const;
    void SetVolume(float v);

    void OnDestroy() override { Stop(); }

  private:
    bool playing_ = false;
    bool paused_ = false;
    double startTime_ = 0;
    double pausedAt_ = 0;  // seconds played when paused
    int channel_ = -1;
};

}  // namespace engine
