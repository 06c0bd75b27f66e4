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
    bool isPlaying() const;
    void SetVolume(float v);

    void OnDestroy() override { Stop(); }

  private:
    bool playing_ = false;
    double startTime_ = 0;
    int channel_ = -1;
};

}  // namespace engine
